#include "forms/text/ui_string_control.h"

#include <vector>

#include "core/hooks/hook_table.h"
#include "core/input/action_map.h"
#include "core/screen/screen_buffer.h"
#include "core/screen/text_layout.h"
#include "core/variables/var_cache.h"
#include "forms/logic/driver_callback.h"
#include "forms/text/ui_action.h"
#include "forms/text/ui_memo.h"
#include "forms/values/question_values.h"
#include "resources/string_tokens.h"

namespace vorn::engine::ui {
namespace {

constexpr size_t kLabelFocusedEntry = 10;
constexpr size_t kLabelNormalEntry = 11;
constexpr uint8_t kOkBox = 1;
constexpr uint32_t kEllipsisColumns = 3;

uint8_t SchemeEntry(size_t entry) {
  uint8_t value = 0;
  HookGetColorScheme(ColorSchemeRequest().Want(entry, &value));
  return value;
}

bool ClickInside(const UiControl& control, const ClickRecord& click) {
  return click.row >= control.Row() && click.row < uint32_t(control.Row() + std::max<uint16_t>(control.Height(), 1)) &&
         click.column >= control.Column() && click.column < uint32_t(control.Column() + control.Width());
}

}  // namespace

Result<void> UiStringControl::Initialize(const ControlRecord& record) {
  TRY(UiPromptControl::Initialize(record));
  valueColumn_ = EngineTextLayout().valueColumn;
  refreshCountdown_ = RecordRefreshCount(record);
  const IfrOp opcode = ControlOpcode(record);
  maxLength_ = uint16_t(IfrGetMaximum(opcode));
  if (maxLength_ == 0) maxLength_ = uint16_t(IfrGetStorageWidth(opcode) / sizeof(char16_t));
  return Ok();
}

std::u16string UiStringControl::StoredValue() const {
  const uint16_t width = IfrGetStorageWidth(ControlOpcode(Record()));
  std::vector<char16_t> value(width / sizeof(char16_t) + 1, 0);
  if (!VarCacheGetValue(Record().variableIndex, IfrGetVarOffset(Record()),
                        MutableBytes(reinterpret_cast<uint8_t*>(value.data()), width)))
    return {};
  return std::u16string(value.data());
}

Result<void> UiStringControl::Draw() {
  const auto state = DrawableState();
  if (!state) return Fail(status::kUnsupported);
  const auto prompt = Prompt();
  if (!prompt) return Fail(status::kOutOfResources);
  const std::u16string value = StoredValue();
  const uint8_t label = SchemeEntry(Focused() ? kLabelFocusedEntry : kLabelNormalEntry) | Background();
  const uint8_t promptAttribute = Focused() && value.empty() ? FocusedAttribute() : label;
  const uint8_t valueAttribute = Focused() ? FocusedAttribute() : label;
  const uint16_t promptWidth = valueColumn_;
  const uint16_t valueWidth = Width() > valueColumn_ ? uint16_t(Width() - valueColumn_) : 0;
  if (Height() < 2) {
    ScreenWriteString(Column(), Row(), std::u16string_view(*prompt).substr(0, TextCharsInWidth(*prompt, promptWidth)),
                      promptAttribute);
    if (!value.empty()) {
      std::u16string shown = value;
      if (TextColumns(value) > valueWidth && valueWidth > kEllipsisColumns)
        shown = value.substr(0, TextCharsInWidth(value, valueWidth - kEllipsisColumns)) + u"...";
      ScreenWriteString(Column() + valueColumn_, Row(), shown, valueAttribute);
    }
  } else {
    ScreenWriteLines(Column(), Row(), promptWidth, Height(), *prompt, promptAttribute);
    if (!value.empty() && valueWidth != 0)
      ScreenWriteLines(Column() + valueColumn_, Row(), valueWidth, Height(), value, valueAttribute);
  }
  ScreenMarkDirty(Row(), Row() + std::max<uint16_t>(Height(), 1) - 1);
  return Ok();
}

Result<void> UiStringControl::RefreshTick() {
  if (refreshCountdown_ == 0 || EngineTextPageLinks().hasActiveControl()) return Fail(status::kUnsupported);
  if (--refreshCountdown_ != 0) return Fail(status::kUnsupported);
  refreshCountdown_ = RecordRefreshCount(Record());
  return ControlRefreshFromStorage(Record());
}

Result<void> UiStringControl::HandleAction(UiAction& action) {
  const ActionRecord& record = action.Record();
  if (record.IsTimer()) return RefreshTick();
  if ((Record().flags & control_flag::kReadOnly) != 0) return Fail(status::kUnsupported);
  bool chosen = false;
  if (record.IsKey()) {
    chosen = HookMapKeyToAction(record.key, KeyToAction) == Code(EngineAction::Enter);
  } else if (record.IsMouse()) {
    ClickRecord click = record.click;
    chosen = HookMapClickToAction(click, ClickToAction) == Code(EngineAction::Enter) && ClickInside(*this, click);
  }
  if (!chosen) return Fail(status::kUnsupported);
  action.Clear();
  return Edit();
}

Result<void> UiStringControl::Edit() {
  WipedText text{StoredValue()};
  const std::u16string backup = text.Text();
  const IfrOp opcode = ControlOpcode(Record());
  if (TRY(TextEditPopupShow(Record(), Record().hiiHandle, IfrGetPromptToken(opcode), false, text)) ==
      EditOutcome::Cancelled)
    return Ok();
  const size_t length = text.Text().size();
  if (length != 0 && (length < IfrGetMinimum(opcode) || length > IfrGetMaximum(opcode))) {
    EngineMessageShow(strings::kErrorTitle, strings::kInvalidInputRange, kOkBox);
    return Fail(status::kAborted);
  }
  auto* data = static_cast<ControlValueData*>(CallbackArgument());
  if (HasCallback() && data != nullptr) {
    data->variableIndex = Record().variableIndex;
    data->offset = IfrGetVarOffset(Record());
    data->byteCount = IfrGetStorageWidth(opcode);
    data->value = text.Text().c_str();
    CallbackSaveOldValue(&Record());
    NotifyCallback(data);
    data->value = nullptr;
  }
  if ((Record().flags & control_flag::kInteractive) != 0) {
    CallbackSaveNewText(&Record(), text.Text());
    if (auto changed = ControlInvokeCallback(Record(), Record().questionId, efi::browser_action::kChanging); !changed) {
      // The driver refused: the value shown goes back to what it was.
      if (EngineTextPageLinks().stillShown(*this) && HasCallback() && data != nullptr) {
        data->value = backup.c_str();
        NotifyCallback(data);
        data->value = nullptr;
      }
      return Fail(status::kAborted);
    }
  }
  return Ok();
}

Result<uint16_t> UiStringControl::GetControlHeight(const FrameLayout* frame) {
  const auto prompt = Prompt();
  if (!prompt) return Fail(status::kOutOfResources);
  const TextLayout& layout = EngineTextLayout();
  const uint32_t frameWidth = frame != nullptr ? frame->width : Width();
  const uint32_t frameLeft = frame != nullptr ? frame->left : 0;
  const uint32_t valueWidth = frameWidth > valueColumn_ + layout.controlMargin + 2u
                                  ? frameWidth - valueColumn_ - layout.controlMargin - 2u
                                  : 1u;
  const uint32_t promptWidth =
      valueColumn_ > frameLeft + layout.promptMargin ? valueColumn_ - frameLeft - layout.promptMargin : 1u;
  uint16_t rows = 1;
  const std::u16string value = StoredValue();
  if (!value.empty()) rows = std::max(rows, TRY(TextWrapToWidth(value, uint16_t(valueWidth))).lineCount);
  rows = std::max(rows, TRY(TextWrapToWidth(*prompt, uint16_t(promptWidth))).lineCount);
  return rows;
}

}  // namespace vorn::engine::ui
