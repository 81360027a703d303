// The screen mode for the scaled quiet-boot logo and for the boot: the monitor's native size as
// its EDID gives it, else a mode of the same shape, else 1024 x 768.
#pragma once

#include <optional>

#include "core/post/graphics_output.h"
#include "platform/base/bytes.h"

namespace vorn::engine {

// The native size of an EDID block whose feature byte says its first detailed timing is the
// preferred one; nothing for any other block.
std::optional<Resolution> EdidPreferredResolution(Bytes edid);

// Picks and sets the mode of the first display with a device path. With the monitor's EDID
// present and the logo mode other than scaled, it only clears the screen.
void GopModeFromEdid();

}  // namespace vorn::engine
