// Which driver the engine is asking right now. While a driver's Config Access runs, it may call
// back into the engine (Form Browser2's BrowserCallback, package updates); these marks tell those
// paths whose variable is being read or written and that a driver call is under way.
#pragma once

#include <cstdint>

#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

// The variable whose driver is being asked: its package list and variable index.
struct ConfigContext {
  efi::HiiHandle handle = nullptr;
  uint32_t variableIndex = 0;
};

// A stack of ten; a push onto a full stack replaces the top. The current context is the top, or
// {null, 0} when the stack is empty; popping an empty stack does nothing.
inline constexpr uint32_t kConfigContextDepth = 10;
void ConfigContextPush(efi::HiiHandle handle, uint32_t variableIndex);
void ConfigContextPop();
ConfigContext ConfigContextCurrent();

struct DriverCallState {
  bool insideDriverCallback = false;  // a driver's Config Access is running
  bool callbackSweep = false;         // driver callbacks run for every control in turn
};
DriverCallState& EngineDriverCalls();

// Marks a driver call for its scope; a nested call leaves the mark of the outer one.
class DriverCallMark {
 public:
  DriverCallMark() : wasInside_(EngineDriverCalls().insideDriverCallback) {
    EngineDriverCalls().insideDriverCallback = true;
  }
  ~DriverCallMark() { EngineDriverCalls().insideDriverCallback = wasInside_; }
  DriverCallMark(const DriverCallMark&) = delete;
  DriverCallMark& operator=(const DriverCallMark&) = delete;

 private:
  bool wasInside_;
};

// Pushes a context for its scope.
class ConfigContextScope {
 public:
  ConfigContextScope(efi::HiiHandle handle, uint32_t variableIndex) { ConfigContextPush(handle, variableIndex); }
  ~ConfigContextScope() { ConfigContextPop(); }
  ConfigContextScope(const ConfigContextScope&) = delete;
  ConfigContextScope& operator=(const ConfigContextScope&) = delete;
};

}  // namespace vorn::engine
