// What some controls need of the screens above them: the edit box's error message box, the
// pointer overlay's text-entry mode and the setup services' input-state word. The layers above
// supply them at the front end's entry; until then (and in tests that leave them out) each does
// nothing.
#pragma once

#include <cstdint>

#include "platform/uefi/protocols/hii.h"

namespace vorn::pages {

// Kinds of on-screen keyboard the pointer overlay offers for a text entry.
enum class TextEntryKind : uint32_t { None = 0, Decimal = 1, Hexadecimal = 2, Text = 3 };

struct ControlServices {
  // A message box with the two texts and an Ok button; returns when it was dismissed.
  void (*messageBox)(efi::StringId title, efi::StringId text) = nullptr;
  void (*pointerSetMode)(TextEntryKind kind) = nullptr;
  void (*pointerRestoreMode)() = nullptr;
  // True while the overlay's keyboard panel exists and is being pressed.
  bool (*keyboardPanelPressed)() = nullptr;
  // The setup services' input-state word; null when there is none.
  uint32_t* inputState = nullptr;
};

ControlServices& Services();

}  // namespace vorn::pages
