// The front end's hot keys: the function keys and Escape that no control used open the screens of
// the board's setup (pinned items, dashboard, boot menu, screen capture, fans) or run the exit
// actions (save, load previous values, load defaults, help, back).
#pragma once

#include <cstdint>
#include <span>

#include "pages/front/front_links.h"
#include "platform/uefi/protocols/key_code_input.h"

namespace vorn::pages {

struct HotKey {
  uint16_t scanCode;
  char16_t character;
  uint32_t shiftState;  // 0: no modifier
  void (*FrontEndLinks::*handler)();
  // Keys that act on the settings themselves; the dispatcher does not read it.
  bool setsValues;
};

std::span<const HotKey> GuiHotKeyTable();

// Runs the handler of every row that the key matches (all of them, not only the first). A key is
// never reported as used.
bool GuiHotKeyDispatch(const efi::KeyCodeRecord& key);

}  // namespace vorn::pages
