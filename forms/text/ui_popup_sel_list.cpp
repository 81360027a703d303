#include "forms/text/ui_popup_sel_list.h"

#include <algorithm>

#include "core/hii/hii_strings.h"
#include "core/hooks/hook_table.h"
#include "core/input/action_map.h"
#include "core/input/key_read.h"
#include "core/screen/text_layout.h"
#include "forms/records/ifr_accessors.h"
#include "forms/text/ui_action.h"
#include "forms/values/hii_text.h"

namespace vorn::engine::ui {
namespace {

constexpr size_t kListForegroundEntry = 14;
constexpr size_t kListBackgroundEntry = 15;
constexpr uint32_t kListSideColumns = 6;  // the widest item leaves this much of the screen
constexpr uint32_t kTitleSideColumns = 9;
constexpr uint32_t kTitleExtraColumns = 7;
constexpr uint32_t kListPadding = 4;
constexpr uint32_t kRowsKeptFree = 10;  // a longer list scrolls
constexpr uint32_t kScrollRowsKeptFree = 12;
constexpr uint8_t kSelectedAttribute = efi::TextAttribute(efi::text_color::kWhite, efi::text_color::kBlack);
constexpr uint8_t kDisabledForeground = efi::text_color::kLightGray;
constexpr efi::StringId kSeparatorToken = 0;

bool HiddenKind(uint8_t kind) {
  return kind == efi::post_menu_kind::kHidden || kind == efi::post_menu_kind::kHotKeyOnly;
}

uint32_t WidestLine(std::u16string_view text) {
  uint32_t widest = 0;
  while (!text.empty()) {
    const size_t end = text.find_first_of(u"\r\n");
    widest = std::max(widest, TextColumns(text.substr(0, end)));
    if (end == std::u16string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return widest;
}

}  // namespace

UiPopupSelList::~UiPopupSelList() {
  if (savedScreen_) ScreenRestore(std::move(savedScreen_));
}

Result<void> UiPopupSelList::SetFocus(bool focused) {
  StoreFocus(focused);
  return Ok();
}

efi::StringId UiPopupSelList::TokenAt(uint16_t index) const {
  if (MenuMode()) return index < items_.size() ? items_[index].textToken : kSeparatorToken;
  return index < tokens_.size() ? tokens_[index] : kSeparatorToken;
}

void UiPopupSelList::ClearItems() {
  items_.clear();
  tokens_.clear();
  count_ = hidden_ = 0;
}

Result<void> UiPopupSelList::Initialize(const ControlRecord& record) {
  TRY(UiPopup::Initialize(record));
  const IfrOp opcode = ControlOpcode(record);
  Record().helpToken = IfrGetHelpToken(opcode);
  stringsHandle_ = record.hiiHandle;
  OptionList options = TRY(IfrGetOptionList(record));
  if (options.stringsHandle != nullptr) stringsHandle_ = options.stringsHandle;
  tokens_.assign(options.strings.begin(), options.strings.end());
  count_ = options.Count();
  hidden_ = 0;

  const uint32_t screenColumns = EngineScreen().columns;
  uint32_t width = 0;
  for (efi::StringId token : tokens_)
    width = std::max<uint32_t>(width, uint32_t(HiiStringColumns(stringsHandle_, token)));
  width = std::min<uint32_t>(width, screenColumns - kListSideColumns);
  TRY(UiControl::SetDimensions(uint16_t(width), uint16_t(count_ + 2)));

  std::u16string title = HiiStringGet(record.hiiHandle, IfrGetPromptToken(opcode)).value_or(u"");
  if (TextColumns(title) + 3 > screenColumns - kTitleSideColumns) title.resize(screenColumns - kTitleSideColumns);
  if (Width() < TextColumns(title) + kTitleExtraColumns)
    TRY(UiControl::SetDimensions(uint16_t(TextColumns(title) + kTitleExtraColumns), Height()));
  SetTitle(std::move(title));
  FinishLayout();
  return Ok();
}

Result<void> UiPopupSelList::SetItems(const MenuList& menu) {
  SetHelpArea(true);
  Record() = menu.description;
  stringsHandle_ = menu.description.hiiHandle;
  if (menu.hiddenCount > menu.items.size()) return Fail(status::kInvalidParameter);
  count_ = uint16_t(menu.items.size());
  hidden_ = menu.hiddenCount;
  items_.assign(menu.items.begin(), menu.items.end());

  const uint32_t screenColumns = EngineScreen().columns;
  uint32_t width = 0;
  for (const efi::PostMenuItem& item : items_)
    if (!HiddenKind(item.kind))
      width = std::max<uint32_t>(width, uint32_t(HiiStringColumns(stringsHandle_, item.textToken)));
  width = std::min<uint32_t>(width, screenColumns - kListSideColumns);
  TRY(UiControl::SetDimensions(uint16_t(width), uint16_t(Shown() + 2)));

  std::u16string title = HiiStringGet(stringsHandle_, menu.titleToken).value_or(u"");
  if (TextColumns(title) + 3 > screenColumns - kTitleSideColumns) title.resize(screenColumns - kTitleSideColumns);
  if (Width() < TextColumns(title) + kTitleExtraColumns)
    TRY(UiControl::SetDimensions(uint16_t(TextColumns(title) + kTitleExtraColumns), Height()));
  SetTitle(std::move(title));
  if (auto help = HiiStringGet(stringsHandle_, menu.helpToken); help && !help->empty()) {
    const uint32_t helpWidth = WidestLine(*help) + kListPadding;
    if (helpWidth > Width()) TRY(UiControl::SetDimensions(uint16_t(helpWidth), Height()));
    SetHelp(std::move(*help));
  }
  FinishLayout();
  return Ok();
}

void UiPopupSelList::FinishLayout() {
  const uint32_t rows = EngineScreen().rows;
  uint32_t width = Width() + kListPadding;
  uint32_t height = Height();
  selected_ = firstVisible_ = 0;
  if (rows - kRowsKeptFree < height) {
    height = rows - kRowsKeptFree;
    ++width;
    lastVisible_ = uint16_t(rows - kRowsKeptFree - 3);
  } else {
    lastVisible_ = uint16_t(height - 3);
  }
  (void)UiControl::SetDimensions(uint16_t(width), uint16_t(height));
  uint8_t foreground = 0;
  uint8_t background = 0;
  HookGetColorScheme(
      ColorSchemeRequest().Want(kListForegroundEntry, &foreground).Want(kListBackgroundEntry, &background));
  (void)SetAttributes(foreground, background);
  SetFrame(true);
  if (!savedScreen_) savedScreen_ = ScreenSave();
}

// ---- Drawing ----------------------------------------------------------------------------------

void UiPopupSelList::KeepSelectionVisible() {
  const uint16_t window = uint16_t(Height() - 3);
  if (selected_ < firstVisible_) {
    firstVisible_ = selected_;
    lastVisible_ = uint16_t(firstVisible_ + window);
  } else if (selected_ > lastVisible_) {
    lastVisible_ = selected_;
    firstVisible_ = uint16_t(selected_ - window);
  }
  if (lastVisible_ >= Shown()) {
    lastVisible_ = uint16_t(Shown() - 1);
    firstVisible_ = lastVisible_ >= window ? uint16_t(lastVisible_ - window) : 0;
  }
}

void UiPopupSelList::DrawScrollBar() {
  const uint32_t column = Column() + Width() - 2;
  ScreenWriteString(column, Row() + 1, u"▲", Attribute());
  ScreenWriteString(column, Row() + Height() - 2, u"▼", Attribute());
  const uint32_t span = Height() - 2u;
  const uint32_t thumbFirst = Row() + 2 + span * firstVisible_ / Shown();
  const uint32_t thumbLast = Row() + 2 + span * lastVisible_ / Shown();
  for (uint32_t row = Row() + 2; row + 2 < Row() + Height(); ++row)
    ScreenWriteString(column, row, row >= thumbFirst && row <= thumbLast ? u"█" : u"░", Attribute());
}

void UiPopupSelList::DrawItem(uint16_t index, uint32_t row, uint32_t textColumns) {
  const bool menu = MenuMode();
  if (menu && items_[index].textToken == kSeparatorToken) {
    std::u16string line = u"├" + std::u16string(Width() - (scrollBar_ ? 4u : 2u), u'─');
    if (!scrollBar_) line += u"┤";
    ScreenWriteString(Column(), row, line, kKeepAttribute);
    return;
  }
  const bool disabled = menu && items_[index].kind == efi::post_menu_kind::kDisabled;
  uint8_t attribute = Attribute();
  if (disabled)
    attribute = kDisabledForeground | Background();
  else if (index == selected_)
    attribute = kSelectedAttribute;
  const std::u16string text = HiiStringGet(stringsHandle_, TokenAt(index)).value_or(u"");
  const std::u16string_view shown = std::u16string_view(text).substr(0, TextCharsInWidth(text, textColumns));
  ScreenWriteString(Column() + 2, row, shown, attribute);
}

Result<void> UiPopupSelList::Draw() {
  TRY(UiPopup::Draw());
  const uint32_t rows = EngineScreen().rows;
  scrollBar_ = rows - kScrollRowsKeptFree < Shown();
  if (Shown() == 0) return Ok();
  KeepSelectionVisible();
  if (scrollBar_) DrawScrollBar();
  const uint32_t textColumns = Width() > 5 ? Width() - (scrollBar_ ? 5u : 4u) : 0;
  for (uint16_t i = firstVisible_; i <= lastVisible_ && i < Shown(); ++i)
    DrawItem(i, Row() + 1 + (i - firstVisible_), textColumns);
  ScreenMarkDirty(Row() >= 2 ? Row() - 2u : 0u, Row() + Height() + 3u);
  return Ok();
}

// ---- Input ------------------------------------------------------------------------------------

bool UiPopupSelList::Skipped(uint16_t index) const {
  if (!MenuMode() || index >= items_.size()) return false;
  return items_[index].textToken == kSeparatorToken || items_[index].kind == efi::post_menu_kind::kDisabled;
}

bool UiPopupSelList::Selectable(uint16_t index) const {
  return index < Shown() && !Skipped(index) && !(MenuMode() && HiddenKind(items_[index].kind));
}

void UiPopupSelList::StepUp() {
  if (selected_ > 0) {
    --selected_;
    return;
  }
  if (!MenuMode()) {
    selected_ = uint16_t(Shown() - 1);
    return;
  }
  for (uint16_t i = Shown(); i > 0; --i)
    if (items_[i - 1].kind != efi::post_menu_kind::kDisabled && !HiddenKind(items_[i - 1].kind)) {
      selected_ = uint16_t(i - 1);
      return;
    }
}

void UiPopupSelList::StepDown() {
  if (selected_ + 1 < Shown()) {
    ++selected_;
    return;
  }
  selected_ = 0;
  if (!MenuMode()) return;
  for (uint16_t i = 0; i < Shown(); ++i)
    if (items_[i].kind != efi::post_menu_kind::kDisabled && !HiddenKind(items_[i].kind)) {
      selected_ = i;
      return;
    }
}

// Separators and disabled items are passed over; a list with nothing to stop at keeps its
// selection rather than going round for ever.
void UiPopupSelList::MoveUp() {
  const uint16_t start = selected_;
  for (uint16_t steps = 0; steps < Shown(); ++steps) {
    StepUp();
    if (!Skipped(selected_)) return;
  }
  selected_ = start;
}

void UiPopupSelList::MoveDown() {
  const uint16_t start = selected_;
  for (uint16_t steps = 0; steps < Shown(); ++steps) {
    StepDown();
    if (!Skipped(selected_)) return;
  }
  selected_ = start;
}

bool UiPopupSelList::MatchHotKey(const efi::KeyCodeRecord& key) {
  const auto matches = [&](const efi::PostMenuItem& item) {
    if (item.kind == efi::post_menu_kind::kDisabled || item.kind == efi::post_menu_kind::kHotKeyOnly) return false;
    if (item.hotKeyScanCode == 0 && item.hotKeyCharacter == 0) return false;
    return item.hotKeyScanCode == key.key.scanCode && item.hotKeyCharacter == key.key.unicodeChar &&
           ShiftStateMatches(key.shiftState, item.hotKeyShiftState);
  };
  const auto take = [&](uint16_t index) {
    if (items_[index].kind == efi::post_menu_kind::kHidden) {
      uint16_t matched = index;
      NotifyCallback(&matched);
    } else {
      selected_ = index;
      NotifyCallback(&selected_);
    }
  };
  for (uint16_t i = selected_; i < count_; ++i)
    if (matches(items_[i])) {
      take(i);
      return true;
    }
  for (uint16_t i = 0; selected_ != 0 && i < selected_; ++i)
    if (matches(items_[i])) {
      take(i);
      return true;
    }
  return false;
}

Result<void> UiPopupSelList::HandleAction(UiAction& action) {
  const ActionRecord& record = action.Record();
  if (!record.IsKey()) return Fail(status::kUnsupported);
  if (Shown() == 0 && count_ == 0) return Ok();
  const uint16_t window = Height() > 3 ? uint16_t(Height() - 3) : 0;
  switch (EngineAction(HookMapKeyToAction(record.key, KeyToAction))) {
    case EngineAction::Up:
      if (Shown() != 0) MoveUp();
      break;
    case EngineAction::Down:
      if (Shown() != 0) MoveDown();
      break;
    case EngineAction::PageUp:
      if (!MenuMode()) selected_ = selected_ > window ? uint16_t(selected_ - window) : 0;
      break;
    case EngineAction::PageDown:
      if (!MenuMode()) selected_ = uint16_t(std::min<uint32_t>(selected_ + window, count_ - 1u));
      break;
    case EngineAction::Enter: NotifyCallback(&selected_); break;
    case EngineAction::Escape: NotifyCallback(nullptr); break;
    default:
      if (MenuMode()) MatchHotKey(record.key);
      break;
  }
  return Ok();
}

}  // namespace vorn::engine::ui
