#include "core/platform/platform_state.h"

#include "core/platform/platform_hooks.h"

namespace vorn::engine {

PlatformHookState& EnginePlatformState() {
  static PlatformHookState state;
  return state;
}

void PlatformHookStateRelease() {
  PlatformHookState& state = EnginePlatformState();
  if (state.postKeyServiceHandle != nullptr) PostKeyServiceUninstall();
  state = PlatformHookState();
}

}  // namespace vorn::engine
