// The POST services' menu: another driver's items in a popup list, with hot keys, disabled and
// hidden items and item callbacks that may change the menu while it is open.
#include <algorithm>
#include <vector>

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/input/action_map.h"
#include "core/input/key_read.h"
#include "core/post/post_flow.h"
#include "core/post/post_popups.h"
#include "core/screen/screen_buffer.h"
#include "forms/text/ui_action.h"
#include "forms/text/ui_popup_sel_list.h"

namespace vorn::engine {
namespace {

using efi::PostMenuItem;
using ui::MenuList;
using ui::UiPopupSelList;
namespace kind = efi::post_menu_kind;

// An item whose token is this is hidden from view.
constexpr efi::StringId kHiddenItemToken = 1;
// The rows above a popup that its title takes.
constexpr int64_t kPopupTitleRows = 2;

struct MenuState {
  uint32_t depth = 0;
  // The caller's items of the innermost open menu; its callbacks may change them.
  PostMenuItem* items = nullptr;
  uint16_t count = 0;
};

MenuState& Menus() {
  static MenuState state;
  return state;
}

bool HiddenKind(uint8_t itemKind) { return itemKind == kind::kHidden || itemKind == kind::kHotKeyOnly; }
bool Unselectable(uint8_t itemKind) { return itemKind == kind::kDisabled || HiddenKind(itemKind); }

// The caller's items with the shown ones first and the hidden ones last.
struct OrderedItems {
  std::vector<PostMenuItem> items;
  uint16_t hidden = 0;
};

OrderedItems Order(const PostMenuItem* items, uint16_t count) {
  OrderedItems ordered;
  ordered.items.reserve(count);
  for (uint16_t i = 0; i < count; ++i)
    if (!HiddenKind(items[i].kind)) ordered.items.push_back(items[i]);
  for (uint16_t i = 0; i < count; ++i)
    if (HiddenKind(items[i].kind)) ordered.items.push_back(items[i]);
  ordered.hidden = uint16_t(
      count - std::count_if(items, items + count, [](const PostMenuItem& item) { return !HiddenKind(item.kind); }));
  return ordered;
}

// One open menu: the caller's items and the popup that shows them.
struct OpenMenu {
  efi::StringId titleToken;
  efi::StringId helpToken;
  ControlRecord description{};
  UiPopupSelList* popup = nullptr;
  uint16_t* selection = nullptr;
  efi::Status result = status::kSuccess;

  MenuList List(const OrderedItems& ordered) const {
    return MenuList{.titleToken = titleToken,
                    .items = ordered.items,
                    .helpToken = helpToken,
                    .description = description,
                    .hiddenCount = ordered.hidden};
  }
};

// The caller's index of the popup's entry `index`, found by its token.
std::optional<uint16_t> CallerIndex(UiPopupSelList& popup, uint16_t index) {
  const MenuState& menus = Menus();
  if (index >= popup.Count() || menus.items == nullptr) return std::nullopt;
  const efi::StringId token = popup.Items()[index].textToken;
  for (uint16_t i = 0; i < menus.count; ++i)
    if (menus.items[i].textToken == token) return i;
  return std::nullopt;
}

bool ItemsChanged(UiPopupSelList& popup) {
  const MenuState& menus = Menus();
  for (const PostMenuItem& shown : popup.Items()) {
    const PostMenuItem* caller = std::find_if(menus.items, menus.items + menus.count, [&](const PostMenuItem& item) {
      return item.textToken == shown.textToken;
    });
    if (caller == menus.items + menus.count) return true;
    if (caller->kind != shown.kind || caller->callback != shown.callback ||
        caller->hotKeyScanCode != shown.hotKeyScanCode || caller->hotKeyCharacter != shown.hotKeyCharacter ||
        caller->hotKeyShiftState != shown.hotKeyShiftState)
      return true;
  }
  return popup.Count() != menus.count;
}

void Rebuild(OpenMenu& menu) {
  UiPopupSelList& popup = *menu.popup;
  const uint16_t selected = popup.Selected();
  const OrderedItems ordered = Order(Menus().items, Menus().count);
  popup.ClearItems();
  (void)popup.SetItems(menu.List(ordered));
  popup.Select(std::min<uint16_t>(selected, uint16_t(std::max<int>(0, popup.Count() - popup.HiddenCount() - 1))));
  // Redrawn on the screen as it was before the menu.
  if (const SavedScreen* background = popup.SavedBackground(); background != nullptr)
    *EngineScreen().active = background->cells;
  ScreenMarkAllDirty();
}

void Refresh(OpenMenu& menu, ui::UiAction& action) {
  UiPopupSelList& popup = *menu.popup;
  if (ItemsChanged(popup)) Rebuild(menu);
  if (popup.Count() == 0) return;
  const PostMenuItem& item = popup.Items()[popup.Selected()];
  if (item.kind == kind::kDisabled) {
    efi::KeyCodeRecord down{};
    down.key.scanCode = efi::scan::kDown;
    action.SetKey(down);
    (void)popup.HandleAction(action);
  } else if (HiddenKind(item.kind) && item.callback == nullptr) {
    popup.SetDone(true);
  }
}

struct SelectContext {
  OpenMenu* menu;
  ui::UiAction* action;
};

// Enter or a hot key chose an item: its callback runs; an item without one ends the menu.
void MenuItemChosen(void* context, ui::UiObject&, void* argument) {
  if (argument == nullptr) return;  // Escape: the loop ends the menu
  auto& select = *static_cast<SelectContext*>(context);
  OpenMenu& menu = *select.menu;
  UiPopupSelList& popup = *menu.popup;
  const uint16_t index = *static_cast<uint16_t*>(argument);
  if (index >= popup.Count()) return;
  const PostMenuItem chosen = popup.Items()[index];
  if (auto caller = CallerIndex(popup, index)) *menu.selection = *caller;
  if (chosen.callback != nullptr) {
    MenuState& menus = Menus();
    PostMenuItem* const items = menus.items;
    const uint16_t count = menus.count;
    chosen.callback(chosen.userData, &popup, menu.selection, nullptr);
    if (menus.items == nullptr) {
      menus.items = items;
      menus.count = count;
    }
    Refresh(menu, *select.action);
    return;
  }
  Refresh(menu, *select.action);
  popup.SetDone(true);
}

bool HotKeyOnlyMatch(UiPopupSelList& popup, const ui::ActionRecord& action) {
  if (!action.IsKey()) return false;
  for (const PostMenuItem& item : popup.Items())
    if (item.kind == kind::kHotKeyOnly && item.hotKeyScanCode == action.key.key.scanCode &&
        item.hotKeyCharacter == action.key.key.unicodeChar &&
        ShiftStateMatches(action.key.shiftState, item.hotKeyShiftState))
      return true;
  return false;
}

void RereadTitle(const OpenMenu& menu, UiPopupSelList& popup) {
  if (menu.titleToken == 0 || popup.Title().empty()) return;
  if (auto title = HiiStringGet(popup.StringsHandle(), menu.titleToken)) popup.SetTitle(std::move(*title));
}

// The popup entry the caller's first index names, moved to the first selectable item when that
// one cannot be chosen; nothing when no item can.
std::optional<uint16_t> FirstSelection(UiPopupSelList& popup, const PostMenuItem* items, uint16_t given) {
  const efi::StringId token = items[given].textToken;
  uint16_t at = 0;
  for (uint16_t i = 0; i < popup.Count(); ++i)
    if (popup.Items()[i].textToken == token) {
      at = i;
      break;
    }
  if (!Unselectable(popup.Items()[at].kind)) return at;
  for (uint16_t i = 0; i < popup.Count(); ++i)
    if (!Unselectable(popup.Items()[i].kind)) return i;
  const bool allHidden = std::all_of(popup.Items().begin(), popup.Items().end(),
                                     [](const PostMenuItem& item) { return HiddenKind(item.kind); });
  if (allHidden) return std::nullopt;
  return at;
}

// A click counts only while the graphical front end runs and only outside the popup (its title
// rows above it included); there it closes the menu as Escape does.
bool ClickOutside(const UiPopupSelList& popup, const ClickRecord& click) {
  if (EnginePostFlow().status != PostStatus::FrontEndRunning) return false;
  const int64_t row = click.row;
  const int64_t column = click.column;
  const bool inside = row >= int64_t(popup.Row()) - kPopupTitleRows &&
                      row <= int64_t(popup.Row()) + popup.Height() - 1 && column >= popup.Column() &&
                      column <= int64_t(popup.Column()) + popup.Width();
  return !inside;
}

EngineAction MappedAction(const UiPopupSelList& popup, const ui::ActionRecord& record) {
  if (record.IsKey()) return EngineAction(HookMapKeyToAction(record.key, KeyToAction));
  if (!record.IsMouse() || !ClickOutside(popup, record.click)) return EngineAction::None;
  ClickRecord click = record.click;
  const auto mapped = EngineAction(HookMapClickToAction(click, ClickToAction));
  return mapped == EngineAction::Click ? EngineAction::Escape : mapped;
}

efi::Status RunMenuLoop(OpenMenu& menu, ui::UiAction& action) {
  UiPopupSelList& popup = *menu.popup;
  while (!popup.Done()) {
    action.Clear();
    (void)popup.Draw();
    ScreenFlush();
    if (!action.GetAction()) continue;
    if (auto caller = CallerIndex(popup, popup.Selected())) *menu.selection = *caller;
    const ui::ActionRecord record = action.Record();
    // The list takes keys only; a click is the menu's own to look at.
    if (!popup.HandleAction(action) && !record.IsMouse()) continue;
    if (HotKeyOnlyMatch(popup, record)) {
      popup.SetDone(true);
      return status::kAborted;
    }
    switch (MappedAction(popup, record)) {
      case EngineAction::Enter:
        RereadTitle(menu, popup);
        if (!popup.Done()) Refresh(menu, action);
        break;
      case EngineAction::Escape: popup.SetDone(true); return status::kAborted;
      default: break;
    }
  }
  return menu.result;
}

}  // namespace

efi::Status PostMenuRun(efi::HiiHandle handle, efi::StringId title, efi::StringId help, PostMenuItem* items,
                        uint16_t count, uint16_t* selection) {
  if (selection == nullptr || items == nullptr) return status::kInvalidParameter;
  // A first index beyond the items would name no item.
  if (count == 0 || *selection >= count) return status::kInvalidParameter;
  for (uint16_t i = 0; i < count; ++i)
    if (items[i].textToken == kHiddenItemToken) items[i].kind = kind::kHidden;

  OpenMenu menu{.titleToken = title, .helpToken = help};
  menu.description.hiiHandle = handle != nullptr ? handle : EnginePackage();
  menu.description.flags = control_flag::kValid;
  menu.selection = selection;

  auto lease = ui::ActionLease::Acquire();
  if (!lease) return lease.status();
  MenuState& menus = Menus();
  const MenuState outer = menus;
  menus.items = items;
  menus.count = count;

  efi::Status result = status::kSuccess;
  {
    auto made = ui::UiCreate<UiPopupSelList>();
    if (!made) {
      menus = outer;
      return made.status();
    }
    UiPopupSelList& popup = **made;
    menu.popup = &popup;
    const OrderedItems ordered = Order(items, count);
    if (auto set = popup.SetItems(menu.List(ordered)); !set) {
      menus = outer;
      return set.status();
    }
    const auto first = FirstSelection(popup, items, *selection);
    if (!first) {
      menus = outer;
      return status::kUnsupported;
    }
    popup.Select(*first);
    const uint8_t attribute = popup.Attribute();
    (void)popup.SetAttributes(attribute & 0x0F, attribute & 0xF0);
    ++menus.depth;
    SelectContext context{&menu, &**lease};
    (void)popup.SetCallback(&context, MenuItemChosen, nullptr);
    result = RunMenuLoop(menu, **lease);
    --menus.depth;
  }
  menus.items = outer.items;
  menus.count = outer.count;
  // The popup put back the rows it covered; the rest of the screen is not sent again, so that a
  // picture beside the text (the POST logo) stays.
  ScreenFlush();
  return result;
}

}  // namespace vorn::engine
