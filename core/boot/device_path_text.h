// Short display texts of device paths, for naming a device on the driver-health pages:
// "PCI(1F|2)\ATA(Pri,Ma)\HD(Part1,Sig1234ABCD)".
#pragma once

#include <optional>
#include <string>

#include "platform/uefi/protocols/device_path.h"

namespace vorn::engine {

// The text of every node in turn, at most kDisplayTextLength characters; nothing when the path
// is malformed. A node too short for its fields is shown by its type and sub-type.
inline constexpr size_t kDisplayTextLength = 511;
std::optional<std::u16string> DevicePathToDisplayText(const efi::DevicePathProtocol* path);

}  // namespace vorn::engine
