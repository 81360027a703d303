// The engine's action codes: what a key or a pointer click means to every text-mode control,
// popup and graphical element. The key map and the click map are the defaults of their hooks;
// callers go through HookMapKeyToAction and HookMapClickToAction.
#pragma once

#include <cstdint>

#include "core/hooks/hook_table.h"
#include "platform/uefi/protocols/key_code_input.h"

namespace vorn::engine {

enum class EngineAction : uint32_t {
  None = 0,
  Left = 1,
  Right = 2,
  Up = 3,
  Down = 4,
  PageUp = 5,
  PageDown = 6,
  Tab = 7,
  ShiftTab = 8,
  Enter = 9,
  Plus = 10,
  Minus = 11,
  Backspace = 12,
  Escape = 13,
  Letter = 14,  // any letter without an action of its own
  Digit = 15,
  LetterK = 16,
  LetterM = 17,
  Home = 18,
  End = 19,
  Click = 20,  // a plain click; outside a popup it closes it like Escape
  Drag = 21,   // drags a list entry
  ClickOfKind9 = 22,
  Space = 24,
};

constexpr uint32_t Code(EngineAction action) { return static_cast<uint32_t>(action); }

// The key map (default of HOOK_KEY_TO_ACTION).
uint32_t KeyToAction(efi::KeyCodeRecord& key);
// The click map (default of HOOK_CLICK_TO_ACTION).
uint32_t ClickToAction(ClickRecord& click);

}  // namespace vorn::engine
