// The board's boot options, as a real board's boot manager makes them at every power-on: the boot
// target on the system partition becomes the first option, and the host firmware's own menu is no
// option at all (it would stand in for the setup driver's screens).
#pragma once

#include "platform/base/result.h"

namespace vorn::board {

// Writes the target's Boot#### and puts it first in "BootOrder", and deletes the firmware menu's
// option. EFI_NOT_FOUND when no system partition carries the target (nothing is changed then).
Result<void> BootOptionsPrepare();

}  // namespace vorn::board
