#include "core/trace/stack_report.h"

#include "core/trace/trace.h"
#include "platform/runtime/stack_gauge.h"

namespace vorn::engine {

void TraceStackDepth(const char* moment) {
  const auto depth = runtime::StackGaugeRead();
  if (!depth) return;
  TraceDebugMessage(trace_level::kInfo, "Vorn setup: deepest stack %u of %u bytes (%u since entry) before %a\n",
                    depth->deepest, depth->size, depth->deepestSinceArm, moment);
}

}  // namespace vorn::engine
