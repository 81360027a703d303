#include "forms/config/driver_context.h"

#include <array>

namespace vorn::engine {
namespace {

struct ContextStack {
  std::array<ConfigContext, kConfigContextDepth> entries{};
  uint32_t depth = 0;
};

ContextStack& Contexts() {
  static ContextStack stack;
  return stack;
}

}  // namespace

void ConfigContextPush(efi::HiiHandle handle, uint32_t variableIndex) {
  ContextStack& stack = Contexts();
  if (stack.depth == kConfigContextDepth) --stack.depth;
  stack.entries[stack.depth++] = ConfigContext{handle, variableIndex};
}

void ConfigContextPop() {
  ContextStack& stack = Contexts();
  if (stack.depth > 0) stack.entries[--stack.depth] = ConfigContext{};
}

ConfigContext ConfigContextCurrent() {
  const ContextStack& stack = Contexts();
  return stack.depth == 0 ? ConfigContext{} : stack.entries[stack.depth - 1];
}

DriverCallState& EngineDriverCalls() {
  static DriverCallState state;
  return state;
}

}  // namespace vorn::engine
