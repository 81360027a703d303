// The names the boot menus show, enriched with facts about the drives behind the options: the
// disk's capacity, the board's SATA port label and the drive's model, the M.2 socket, "(Drive not
// present)" for a hard-disk option whose disk is gone, and a name from the device path for a legacy
// device without a description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/boot/legacy_bios.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/device_path.h"

namespace vorn::engine {

// SataPortIndex's answers beside a port number.
inline constexpr uint8_t kM2SocketPort = 4;
inline constexpr uint8_t kUnknownPort = 255;
// The longest model text DriveModelText gives.
inline constexpr size_t kDriveModelCharacters = 99;

// " (%dMB) " for the first disk the path leads to at a storage node; nothing when none does.
std::optional<std::u16string> DriveSizeLabel(const efi::DevicePathProtocol* path);
// " (%dMB) " of the disk whose partition (or whole disk) the path names.
std::optional<std::u16string> DiskSizeLabel(const efi::DevicePathProtocol* path);
// The handle of the whole disk a partition's handle belongs to; the handle itself when it is no
// partition or its disk cannot be found.
efi::Handle DiskHandleOfPartition(efi::Handle handle);
// The disk's model as its driver (or the driver of a controller above it) names it, trailing
// blanks cut; empty when nobody names it.
std::u16string DriveModelText(efi::Handle handle);
// The board's 0-based SATA port of the disk, kM2SocketPort, or kUnknownPort.
uint8_t SataPortIndex(efi::Handle disk);
// The name of a hard-drive option with its drive's port and model; "(Drive not present)" when no
// file system is there; nothing when the option's partition cannot be found.
std::optional<std::u16string> HardDriveOptionName(const efi::DevicePathProtocol* shortPath,
                                                  std::u16string_view description);
// HOOK_SETUP_ENTER: hard-drive boot options are renamed with their drives' ports and models.
void HardDriveOptionNamesRefresh();
// A legacy device's name from its device path (the last node that has one), at most 50
// characters; nothing when its path has no such node.
std::optional<std::u16string> BbsDeviceName(efi::Handle device, uint64_t bbsIndex, const BbsTable& table);

}  // namespace vorn::engine
