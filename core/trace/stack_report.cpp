#include "core/trace/stack_report.h"

#include "core/trace/trace.h"
#include "platform/runtime/stack_gauge.h"

namespace vorn::engine {

void TraceStackDepth(const char* moment) {
  const auto depth = runtime::StackGaugeRead();
  if (!depth) {
    // Nothing is said when the driver's entry never armed the gauge.
    if (depth.status() != status::kNotStarted)
      TraceDebugMessage(trace_level::kInfo, "Vorn setup: stack not measured (%r) before %a\n", depth.status(), moment);
    return;
  }
  TraceDebugMessage(trace_level::kInfo, "Vorn setup: deepest stack %u of %u bytes (%u since entry) before %a\n",
                    depth->deepest, depth->size, depth->deepestSinceArm, moment);
}

}  // namespace vorn::engine
