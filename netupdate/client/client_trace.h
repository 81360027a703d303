// The network client's diagnostics: every step and failure goes to the debug trace. Nothing
// depends on them, and no secret is ever among their arguments.
#pragma once

#include "core/trace/trace.h"

namespace vorn::net {

// The client passes every error level; the trace ignores it.
inline constexpr uintptr_t kClientTraceLevel = ~uintptr_t(0);

template <typename... Args>
void Trace(std::string_view format, const Args&... args) {
  engine::TraceDebugMessage(kClientTraceLevel, format, args...);
}

}  // namespace vorn::net
