// The trace route: the texts the driver reports as debug status codes are written, as they come,
// to the emulator's debug console, where the tests and the developer read them. The board takes
// the firmware's status code router when it has one; otherwise it installs a Status Code Runtime
// protocol of its own that does the same. The route ends when its owner drops it or when boot
// services end, whichever comes first: the board's code lives in boot-services memory, and neither
// the operating system nor a runtime driver may be sent into it once the firmware hands over.
#pragma once

#include <memory>
#include <string_view>

#include "platform/base/result.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::board {

class TraceRoute {
 public:
  TraceRoute(TraceRoute&& other) noexcept;
  TraceRoute& operator=(TraceRoute&&) = delete;
  ~TraceRoute();

 private:
  friend Result<TraceRoute> RouteTraceToDebugConsole();
  struct Listening;
  explicit TraceRoute(std::unique_ptr<Listening> listening);

  // On the heap, so that the end-of-boot-services notification keeps its context when the route moves.
  std::unique_ptr<Listening> listening_;
};

Result<TraceRoute> RouteTraceToDebugConsole();

// Writes text to the debug console directly: the board's own lines.
void WriteDebugConsole(std::string_view text);

}  // namespace vorn::board
