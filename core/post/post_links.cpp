#include "core/post/post_links.h"

namespace vorn::engine {

PostFlowLinks& EnginePostLinks() {
  static PostFlowLinks links;
  return links;
}

}  // namespace vorn::engine
