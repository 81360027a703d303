// The end of one graphical setup run. Setup can be entered more than once in a boot: teardown
// destroys every toolkit singleton, the view tree with them, in an order in which nothing that
// dies calls into something dead, so that the next run starts afresh.
#pragma once

namespace vorn::toolkit {

void ToolkitTeardown();

}  // namespace vorn::toolkit
