// Scope guards over the Config Access context and the driver-call marks (forms/parse): while a
// driver's Config Access runs, it may call back into the engine (Form Browser2's BrowserCallback,
// package updates); these tell those paths whose variable is being read or written and that a
// driver call is under way.
#pragma once

#include <cstdint>

#include "forms/parse/callback_marks.h"
#include "forms/parse/config_context.h"

namespace vorn::engine {

// Marks a driver call for its scope; a nested call leaves the mark of the outer one.
class DriverCallMark {
 public:
  DriverCallMark() : wasInside_(EngineCallbackMarks().insideDriverCallback) {
    EngineCallbackMarks().insideDriverCallback = true;
  }
  ~DriverCallMark() { EngineCallbackMarks().insideDriverCallback = wasInside_; }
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
