// The trace route: the texts the driver reports as debug status codes are written, as they come,
// to the emulator's debug console, where the tests and the developer read them. The board takes
// the firmware's status code router when it has one; otherwise it installs a Status Code Runtime
// protocol of its own that does the same.
#pragma once

#include <string_view>

#include "platform/base/result.h"

namespace vorn::board {

Result<void> RouteTraceToDebugConsole();

// Writes text to the debug console directly: the board's own lines.
void WriteDebugConsole(std::string_view text);

}  // namespace vorn::board
