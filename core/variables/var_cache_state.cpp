#include "core/variables/var_cache_state.h"

namespace vorn::engine {

VariableCacheState& EngineVariables() {
  static VariableCacheState state;
  return state;
}

void VarCacheFreeWorking() { EngineVariables().working.Release(); }

void VarCacheRelease() { EngineVariables() = VariableCacheState{}; }

}  // namespace vorn::engine
