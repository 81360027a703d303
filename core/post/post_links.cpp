#include "core/post/post_links.h"

#include "core/trace/trace.h"

namespace vorn::engine {
namespace {

constexpr uintptr_t kTraceInfo = 0x40;

}  // namespace

efi::Status NoSetupDisplay() {
  TraceDebugMessage(kTraceInfo, "Vorn setup: no setup display is available\n");
  return kNoSetupDisplay;
}

PostFlowLinks& EnginePostLinks() {
  static PostFlowLinks links;
  return links;
}

}  // namespace vorn::engine
