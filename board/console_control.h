// The board's Console Control: the setup driver asks it for the graphics screen while the POST
// logo shows and for the text screen otherwise. The emulated display draws the text console in
// graphics anyway, so this one only remembers the mode it was asked for (a simulation).
#pragma once

#include "platform/base/result.h"

namespace vorn::board {

// Installs the protocol on a new handle; the board does it once the consoles are connected.
Result<void> ConsoleControlInstall();

}  // namespace vorn::board
