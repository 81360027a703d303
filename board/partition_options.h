// The board's boot options: one for every partition (or whole medium) with a file system on its
// block device, made after the devices are connected and before the setup driver reads the
// options. The firmware this board runs on makes no option for what is attached, only for its own
// built-in menu, which the board drops: booting goes through the setup driver's boot manager alone.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/result.h"

namespace vorn::board {

// Deletes the options that start one of the host firmware's built-in applications from its
// firmware volumes, and takes their numbers out of "BootOrder".
Result<void> DropFirmwareMenuOptions();

// Adds an option for every file system that no option leads to yet (by its full path, or by the
// short form of its partition), at the end of "BootOrder", so that the user's order stays. The
// option names the device alone: the boot manager boots its removable-media file. Returns the
// numbers of the options made.
Result<std::vector<uint16_t>> MakePartitionBootOptions();

}  // namespace vorn::board
