#include "forms/text/ui_popup_edit.h"

#include <algorithm>

#include "core/hii/hii_strings.h"
#include "core/hooks/hook_table.h"
#include "core/input/action_map.h"
#include "core/screen/text_layout.h"
#include "forms/records/ifr_accessors.h"
#include "forms/text/ui_action.h"

namespace vorn::engine::ui {
namespace {

constexpr size_t kEditForegroundEntry = 14;
constexpr size_t kEditBackgroundEntry = 15;
constexpr uint16_t kScreenSideColumns = 10;
constexpr uint16_t kTextSideColumns = 4;
constexpr uint16_t kFrameAndPromptRows = 3;
// Key codes of the key record that stand for no keystroke of their own.
constexpr efi::KeyPosition kIgnoredKeyCodes[] = {31, 103, 85};
constexpr char16_t kCarriageReturn = u'\r';

bool IsPrintable(char16_t c) { return c >= u' ' && c <= u'~'; }

// Gives the text room for `size` characters, so that later edits never move it, and leaves no copy
// behind in the memory it moves out of.
void ReserveWiped(std::u16string& text, size_t size) {
  if (text.capacity() >= size) return;
  std::u16string roomier;
  roomier.reserve(size);
  roomier = text;
  std::fill(text.begin(), text.end(), u'\0');
  text.swap(roomier);
}

}  // namespace

ControlOps<UiPopupEdit>& UiPopupEdit::Ops() {
  static ControlOps<UiPopupEdit> ops{OwnDraw, OwnHandleAction};
  return ops;
}

UiPopupEdit::~UiPopupEdit() {
  Wipe();
  if (savedScreen_) ScreenRestore(std::move(savedScreen_));
}

void UiPopupEdit::Wipe() {
  // A password leaves no copy behind, in the text or in the copy kept for undoing.
  if (type_ != kEditPassword) return;
  std::fill(text_.begin(), text_.end(), u'\0');
  std::fill(undo_.begin(), undo_.end(), u'\0');
}

Result<void> UiPopupEdit::Initialize(const ControlRecord& record) {
  TRY(UiPopup::Initialize(record));
  uint8_t foreground = 0;
  uint8_t background = 0;
  HookGetColorScheme(
      ColorSchemeRequest().Want(kEditForegroundEntry, &foreground).Want(kEditBackgroundEntry, &background));
  TRY(SetAttributes(foreground, background));
  (void)SetCallback(nullptr, nullptr, nullptr);
  SetFrame(true);

  const IfrOp opcode = ControlOpcode(record);
  SetTitle(HiiStringGet(record.hiiHandle, IfrGetPromptToken(opcode)).value_or(u""));
  maxLength_ = uint16_t(std::min<uint64_t>(IfrGetMaximum(opcode), 0xFFFF));

  const uint32_t screenColumns = EngineScreen().columns;
  const uint32_t room = screenColumns > kScreenSideColumns ? screenColumns - kScreenSideColumns : 1;
  uint32_t width = std::max<uint32_t>(TextColumns(Title()), maxLength_) + kTextSideColumns;
  uint32_t height = Height();
  if (width > room) {
    height += (width + room - 1) / room - 1;
    width = room;
  }
  ReserveWiped(text_, maxLength_ + 1u);
  ReserveWiped(undo_, maxLength_ + 1u);
  if (text_.size() > maxLength_) {
    std::fill(text_.begin() + maxLength_, text_.end(), u'\0');
    text_.resize(maxLength_);
  }
  if (!savedScreen_) savedScreen_ = ScreenSave();
  height += maxLength_ / width + kFrameAndPromptRows;
  return SetDimensions(uint16_t(width), uint16_t(height));
}

Result<void> UiPopupEdit::SetDimensions(uint16_t width, uint16_t height) {
  TRY(UiControl::SetDimensions(width, height));
  blankLine_.assign(width > 2 ? width - 2u : 0u, kBlankCell);
  return Ok();
}

Result<void> UiPopupEdit::SetFocus(bool focused) {
  StoreFocus(focused);
  return Ok();
}

Result<void> UiPopupEdit::SetType(uint8_t type) {
  type_ = type;
  mask_ = type == kEditPassword ? kPasswordMask : 0;
  return Ok();
}

Result<void> UiPopupEdit::SetText(std::u16string_view text) {
  Wipe();
  text_.assign(text);
  if (maxLength_ != 0 && text_.size() > maxLength_) text_.resize(maxLength_);
  return Ok();
}

uint32_t UiPopupEdit::EntryRow() const {
  const uint32_t lines = Width() != 0 ? maxLength_ / Width() : 0;
  return Row() + Height() - lines - 2;
}

Result<void> UiPopupEdit::OwnDraw(UiPopupEdit& popup) {
  TRY(popup.UiPopup::Draw());
  const uint32_t first = popup.EntryRow();
  const uint32_t last = popup.Row() + popup.Height() - 3;
  for (uint32_t row = first; row <= last; ++row)
    ScreenWriteString(popup.Column() + 1, row, popup.blankLine_, popup.Attribute());

  std::u16string shown = popup.text_;
  if (popup.mask_ != 0) std::fill(shown.begin(), shown.end(), popup.mask_);
  const uint16_t inner = popup.Width() > 2 ? uint16_t(popup.Width() - 2) : 1;
  uint16_t lineCount = 1;
  uint16_t lastLineColumns = uint16_t(TextColumns(shown));
  if (popup.type_ == kEditPassword) {
    ScreenWriteString(popup.Column() + 1, first, std::u16string_view(shown).substr(0, TextCharsInWidth(shown, inner)),
                      popup.Attribute());
  } else {
    auto wrapped = TextWrapToWidth(shown, inner);
    if (wrapped && wrapped->lineCount > 0) {
      std::u16string_view rest = wrapped->View();
      const uint32_t rows = last >= first ? last - first + 1 : 1;
      lineCount = wrapped->lineCount;
      for (uint32_t i = 0; i < wrapped->lineCount && i < rows; ++i) {
        const size_t end = rest.find(u'\n');
        const std::u16string_view line = rest.substr(0, end);
        ScreenWriteString(popup.Column() + 1, first + i, line, popup.Attribute());
        lastLineColumns = uint16_t(TextColumns(line));
        if (end == std::u16string_view::npos) break;
        rest.remove_prefix(end + 1);
      }
    }
  }
  const bool full = lastLineColumns >= inner;
  popup.cursorColumn_ = uint16_t(popup.Column() + 1 + (full ? 0 : lastLineColumns));
  popup.cursorRow_ = uint16_t(first + lineCount - 1 + (full ? 1 : 0));
  popup.rowsShown_ = std::min<uint16_t>(uint16_t(last - first + 1), lineCount);
  ScreenMarkDirty(popup.Row(), popup.Row() + popup.Height());
  return Ok();
}

Result<void> UiPopupEdit::KeepUndo() {
  if (!edited_) {
    undo_ = text_;
    edited_ = true;
  }
  return Ok();
}

void UiPopupEdit::Append(char16_t character) {
  (void)KeepUndo();
  text_.push_back(character);
}

void UiPopupEdit::NotifyDone(bool accepted) {
  auto* data = static_cast<ControlValueData*>(CallbackArgument());
  if (!HasCallback() || data == nullptr) return;
  const IfrOp opcode = ControlOpcode(Record());
  data->variableIndex = Record().variableIndex;
  data->offset = IfrGetVarOffset(Record());
  data->byteCount = IfrGetStorageWidth(opcode);
  data->value = text_.c_str();
  NotifyCallback(accepted ? data : nullptr);
}

Result<void> UiPopupEdit::OwnHandleAction(UiPopupEdit& popup, UiAction& action) {
  const ActionRecord& record = action.Record();
  if (record.IsTimer() || record.type == ActionType::None) return Fail(status::kUnsupported);
  uint32_t code = 0;
  if (record.IsMouse()) {
    ClickRecord click = record.click;
    code = HookMapClickToAction(click, ClickToAction);
    const bool inside = click.column >= popup.Column() && click.column < uint32_t(popup.Column() + popup.Width()) &&
                        click.row >= popup.Row() && click.row < uint32_t(popup.Row() + popup.Height());
    if (!inside && (code == Code(EngineAction::Click) || code == Code(EngineAction::Enter)))
      code = Code(EngineAction::Escape);
  } else {
    code = HookMapKeyToAction(record.key, KeyToAction);
  }

  switch (EngineAction(code)) {
    case EngineAction::Left:
    case EngineAction::Right:
    case EngineAction::Up:
    case EngineAction::Down:
    case EngineAction::Tab: return popup.Draw();
    case EngineAction::Enter:
      popup.NotifyDone(true);
      popup.edited_ = false;
      return popup.Draw();
    case EngineAction::Backspace:
      if (!popup.text_.empty()) {
        (void)popup.KeepUndo();
        popup.text_.back() = u'\0';
        popup.text_.pop_back();
      }
      return popup.Draw();
    case EngineAction::Escape:
      if (popup.edited_) {
        // The text before the first change comes back; only then is a password's copy wiped.
        std::fill(popup.text_.begin(), popup.text_.end(), u'\0');
        popup.text_.assign(popup.undo_.begin(), popup.undo_.end());
        if (popup.type_ == kEditPassword) std::fill(popup.undo_.begin(), popup.undo_.end(), u'\0');
      }
      popup.NotifyDone(false);
      popup.edited_ = false;
      return popup.Draw();
    default: break;
  }
  if (record.IsMouse()) return Ok();

  const char16_t character = record.key.key.unicodeChar;
  if (character == 0 || character == kCarriageReturn) {
    const bool noKey = record.key.key.scanCode == 0 && character == 0;
    const bool ignored = std::find(std::begin(kIgnoredKeyCodes), std::end(kIgnoredKeyCodes), record.key.keyCode) !=
                         std::end(kIgnoredKeyCodes);
    if (noKey || ignored) return Ok();
  } else if ((IsPrintable(character) || popup.type_ != kEditPassword) && popup.text_.size() < popup.maxLength_) {
    popup.Append(character);
    return popup.Draw();
  }
  HookDispatch(HookId::HOOK_KEY_REFUSED, HookStub);
  return Ok();
}

}  // namespace vorn::engine::ui
