// The trace route: the texts the driver reports as debug status codes are written, as they come,
// to the emulator's debug console, where the tests and the developer read them. The board takes
// the firmware's status code router when it has one; otherwise it installs a Status Code Runtime
// protocol of its own that does the same. The route lives as long as its owner: the firmware
// unloads the board's image when the board returns, and nothing may call into it after that.
#pragma once

#include <string_view>

#include "platform/base/result.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::board {

class TraceRoute {
 public:
  TraceRoute(TraceRoute&& other) noexcept;
  TraceRoute& operator=(TraceRoute&&) = delete;
  ~TraceRoute();

 private:
  friend Result<TraceRoute> RouteTraceToDebugConsole();
  TraceRoute(efi::RscHandlerProtocol* router, efi::Handle ownProtocol) : router_(router), ownProtocol_(ownProtocol) {}

  efi::RscHandlerProtocol* router_ = nullptr;  // the router the board listens on
  efi::Handle ownProtocol_ = nullptr;          // or the handle of the board's own protocol
};

Result<TraceRoute> RouteTraceToDebugConsole();

// Writes text to the debug console directly: the board's own lines.
void WriteDebugConsole(std::string_view text);

}  // namespace vorn::board
