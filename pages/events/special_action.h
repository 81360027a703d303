// The engine's special controls as the graphical pages carry them out: rows that boot an entry,
// a firmware-volume file or a file path, keyed actions (save, exit, defaults, the flash utility),
// driver callbacks, legacy groups, drive security and driver health.
#pragma once

#include <cstdint>
#include <span>

#include "core/setup_data/records.h"
#include "pages/front/front_links.h"
#include "pages/tree/page_item.h"

namespace vorn::pages {

// The keyed actions by the action id a special control's condition compares with.
struct GuiAction {
  uint8_t id;
  void (*FrontEndLinks::*handler)();
};
std::span<const GuiAction> GuiActionTable();

// True when the special action took the event over (the caller opens no submenu); false for a
// control that is not special or whose action leaves the submenu to open.
bool GuiSpecialAction(engine::ControlRecord& control, ItemDescriptor& descriptor);

}  // namespace vorn::pages
