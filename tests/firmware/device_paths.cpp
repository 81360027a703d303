#include "tests/firmware/device_paths.h"

#include <cstring>

#include "platform/base/bytes.h"

namespace vorn::testfw {
namespace {

constexpr size_t kHeaderSize = sizeof(efi::DevicePathProtocol);
constexpr uint8_t kHardwarePci = 0x01;
constexpr uint8_t kMessagingUsb = 0x05;
// Walking stops here, so a corrupt path cannot run the firmware off into memory.
constexpr size_t kMaximumPath = 64 * 1024;

}  // namespace

size_t NodeLength(const efi::DevicePathProtocol* node) {
  return size_t(node->length[0]) | size_t(node->length[1]) << 8;
}

bool IsEndNode(const efi::DevicePathProtocol* node) { return node->type == efi::device_path::kEnd; }

const efi::DevicePathProtocol* NextNode(const efi::DevicePathProtocol* node) {
  return reinterpret_cast<const efi::DevicePathProtocol*>(reinterpret_cast<const uint8_t*>(node) + NodeLength(node));
}

size_t InstanceSize(const efi::DevicePathProtocol* path) {
  size_t size = 0;
  for (const auto* node = path; !IsEndNode(node); node = NextNode(node)) {
    if (NodeLength(node) < kHeaderSize || size > kMaximumPath) return 0;
    size += NodeLength(node);
  }
  return size;
}

size_t PathSize(const efi::DevicePathProtocol* path) {
  size_t size = 0;
  const auto* node = path;
  for (;;) {
    const size_t length = NodeLength(node);
    if (length < kHeaderSize || size > kMaximumPath) return 0;
    size += length;
    if (IsEndNode(node) && node->subType == efi::device_path::kEndEntire) return size;
    node = NextNode(node);
  }
}

DevicePathBytes Node(uint8_t type, uint8_t subType, const void* payload, size_t payloadSize) {
  const size_t length = kHeaderSize + payloadSize;
  DevicePathBytes node = {type, subType, uint8_t(length), uint8_t(length >> 8)};
  node.resize(length);
  if (payloadSize != 0) std::memcpy(node.data() + kHeaderSize, payload, payloadSize);
  return node;
}

DevicePathBytes EndNode() { return Node(efi::device_path::kEnd, efi::device_path::kEndEntire, nullptr, 0); }

DevicePathBytes FirmwareVolumeNode(const efi::Guid& volume) {
  return Node(efi::device_path::kMedia, efi::device_path::kMediaFirmwareVolume, &volume, sizeof volume);
}

DevicePathBytes FirmwareFileNode(const efi::Guid& file) {
  return Node(efi::device_path::kMedia, efi::device_path::kMediaFirmwareFile, &file, sizeof file);
}

DevicePathBytes UsbNode(uint8_t port, uint8_t interface) {
  const uint8_t payload[] = {port, interface};
  return Node(efi::device_path::kMessaging, kMessagingUsb, payload, sizeof payload);
}

DevicePathBytes PciNode(uint8_t device, uint8_t function) {
  const uint8_t payload[] = {function, device};
  return Node(efi::device_path::kHardware, kHardwarePci, payload, sizeof payload);
}

DevicePathBytes SataNode(uint16_t port) {
  constexpr uint8_t kMessagingSata = 0x12;
  const uint16_t payload[] = {port, 0xFFFF, 0};
  return Node(efi::device_path::kMessaging, kMessagingSata, payload, sizeof payload);
}

DevicePathBytes HardDriveNode(uint32_t number, const efi::Guid& signature, uint64_t start, uint64_t size) {
  constexpr uint8_t kGptPartitionFormat = 2;
  constexpr uint8_t kGuidSignature = 2;
  uint8_t payload[38] = {};
  std::memcpy(payload, &number, 4);
  std::memcpy(payload + 4, &start, 8);
  std::memcpy(payload + 12, &size, 8);
  std::memcpy(payload + 20, &signature, 16);
  payload[36] = kGptPartitionFormat;
  payload[37] = kGuidSignature;
  return Node(efi::device_path::kMedia, efi::device_path::kMediaHardDrive, payload, sizeof payload);
}

DevicePathBytes FilePathNode(const std::u16string& name) {
  return Node(efi::device_path::kMedia, efi::device_path::kMediaFilePath, name.c_str(), (name.size() + 1) * 2);
}

DevicePathBytes Path(std::initializer_list<DevicePathBytes> nodes) {
  DevicePathBytes path;
  for (const auto& node : nodes) path.insert(path.end(), node.begin(), node.end());
  const auto end = EndNode();
  path.insert(path.end(), end.begin(), end.end());
  return path;
}

std::vector<uint8_t> DiskBootOption() {
  constexpr uint32_t kActive = 1;
  const DevicePathBytes path = Path({PciNode(3, 0), FilePathNode(u"\\EFI\\target.efi")});
  std::vector<uint8_t> option;
  ByteWriter out(option);
  out.U32(kActive);
  out.U16(uint16_t(path.size()));
  out.Utf16z(u"Disk");
  out.Raw(path.data(), path.size());
  return option;
}

}  // namespace vorn::testfw
