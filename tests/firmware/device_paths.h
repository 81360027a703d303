// Device paths as the in-memory firmware reads and makes them: walking nodes, comparing prefixes,
// and building the paths that tests install on handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/uefi/protocols/device_path.h"

namespace vorn::testfw {

using DevicePathBytes = std::vector<uint8_t>;

size_t NodeLength(const efi::DevicePathProtocol* node);
bool IsEndNode(const efi::DevicePathProtocol* node);
const efi::DevicePathProtocol* NextNode(const efi::DevicePathProtocol* node);
// The bytes of the path's first instance before its end node; none when a node is malformed.
size_t InstanceSize(const efi::DevicePathProtocol* path);
// The whole path's size, end node included.
size_t PathSize(const efi::DevicePathProtocol* path);

// One node: header and payload.
DevicePathBytes Node(uint8_t type, uint8_t subType, const void* payload, size_t payloadSize);
DevicePathBytes EndNode();
DevicePathBytes FirmwareVolumeNode(const efi::Guid& volume);
DevicePathBytes FirmwareFileNode(const efi::Guid& file);
// A messaging node for a USB port (parent port, interface).
DevicePathBytes UsbNode(uint8_t port, uint8_t interface);
DevicePathBytes PciNode(uint8_t device, uint8_t function);
// A SATA port's node (HBA port, port multiplier, LUN).
DevicePathBytes SataNode(uint16_t port);
// A GPT partition's hard-drive media node: number, signature GUID, a start and size in blocks.
DevicePathBytes HardDriveNode(uint32_t number, const efi::Guid& signature, uint64_t start = 2048,
                              uint64_t size = 129024);
// A media file-path node naming a file.
DevicePathBytes FilePathNode(const std::u16string& name);
// Nodes joined and ended.
DevicePathBytes Path(std::initializer_list<DevicePathBytes> nodes);

// The bytes of an active load option named "Disk" that starts \EFI\target.efi behind PCI device 3:
// the disk's boot target of the machine tests.
std::vector<uint8_t> DiskBootOption();

inline const efi::DevicePathProtocol* AsPath(const DevicePathBytes& bytes) {
  return reinterpret_cast<const efi::DevicePathProtocol*>(bytes.data());
}

}  // namespace vorn::testfw
