#include "core/post/post_flow.h"

namespace vorn::engine {

PostFlowState& EnginePostFlow() {
  static PostFlowState state;
  return state;
}

}  // namespace vorn::engine
