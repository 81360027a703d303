// One debug line with the deepest stack use so far, written where the driver lets go of the
// machine (a reset, a boot), so that the figure is seen on every road that ends there.
#pragma once

namespace vorn::engine {

// "Vorn setup: deepest stack N of M bytes (K since entry) before <moment>", or why the stack is
// not measured.
void TraceStackDepth(const char* moment);

}  // namespace vorn::engine
