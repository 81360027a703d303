#include "forms/text/numeric_control.h"

#include <algorithm>
#include <cstring>

#include "core/screen/screen_buffer.h"
#include "core/util/text.h"
#include "core/variables/var_cache.h"
#include "forms/logic/condition_state.h"
#include "forms/logic/driver_callback.h"
#include "forms/records/ifr_accessors.h"
#include "forms/text/control_callback.h"
#include "forms/text/screen_layout.h"
#include "forms/values/question_values.h"

namespace vorn::engine::ui {
namespace {

constexpr size_t kColorLabelFocused = 10;
constexpr size_t kColorLabelNormal = 11;
constexpr size_t kColorFieldForeground = 6;
constexpr size_t kColorFieldBackground = 12;
constexpr size_t kColorFieldEditing = 13;
constexpr size_t kColorControlForeground = 8;
constexpr size_t kColorControlBackground = 7;
constexpr uint8_t kGreyForeground = 0x08;
constexpr char16_t kPasswordMask = u'*';
constexpr uint16_t kShortFieldLength = 4;   // a one-byte value: "-128"
constexpr uint16_t kCharactersPerByte = 3;  // room for any value of the width
constexpr size_t kValueBufferBytes = 8;

efi::KeyCodeRecord KeyOf(uint16_t scanCode, char16_t character) {
  efi::KeyCodeRecord key{};
  key.key.scanCode = scanCode;
  key.key.unicodeChar = character;
  return key;
}

bool ReadOnly(const ControlRecord& record) { return (record.flags & control_flag::kReadOnly) != 0; }

}  // namespace

// ---- Edit -----------------------------------------------------------------------------------------

Result<void> UiEdit::Initialize(const ControlRecord& record) {
  TRY(UiControl::Initialize(record));
  TRY(SetAttributes(SchemeColor(kColorControlForeground), SchemeColor(kColorControlBackground)));
  labelFocused_ = SchemeColor(kColorLabelFocused);
  labelNormal_ = SchemeColor(kColorLabelNormal);
  fieldForeground_ = SchemeColor(kColorFieldForeground);
  fieldBackground_ = SchemeColor(kColorFieldBackground);
  fieldEditingForeground_ = SchemeColor(kColorFieldEditing);
  valueColumn_ = EngineTextLayout().valueColumn;
  const IfrOp op = ControlOpcode(Record());
  if (maximumLength_ == 0) {
    const uint16_t width = IfrGetStorageWidth(op);
    maximumLength_ = width < 2 ? kShortFieldLength : uint16_t(kCharactersPerByte * width);
  }
  mask_ = op.Is(Opcode::Password) ? kPasswordMask : 0;
  text_.clear();
  saved_.clear();
  return Ok();
}

Result<void> UiEdit::SetFocus(bool focused) {
  if (focused && ControlGetConditionState(Record()) != ConditionState::Normal) return Fail(status::kUnsupported);
  if (focused && Focused()) return Ok();
  StoreFocus(focused);
  if (!focused) SetActive(false);
  return Ok();
}

Result<void> UiEdit::EditDraw() {
  const bool greyed = ControlGetConditionState(Record()) == ConditionState::GrayedOut;
  const uint8_t label = greyed ? kGreyForeground : (Focused() ? labelFocused_ : labelNormal_);
  uint8_t field =
      Focused() ? uint8_t(fieldBackground_ | (Active() ? fieldEditingForeground_ : fieldForeground_)) : Attribute();
  if (greyed) field = (field & 0xF0) | kGreyForeground;
  DrawPrompt(*this, ControlPrompt(Record()), valueColumn_, label | Background());

  const uint16_t room = Width() > valueColumn_ + 2 ? uint16_t(Width() - valueColumn_ - 2) : 0;
  const uint16_t fieldWidth = std::min(maximumLength_, room);
  const uint16_t column = Column() + valueColumn_;
  ScreenWriteString(column, Row(), std::u16string(fieldWidth, u' '), field);
  const std::u16string shown = mask_ != 0 ? std::u16string(std::min<size_t>(text_.size(), fieldWidth), mask_) : text_;
  ScreenWriteString(column, Row(), std::u16string_view(shown).substr(0, std::max<size_t>(fieldWidth, 1)), field);
  MarkControlRows(*this);
  ScreenFlush();
  return Ok();
}

void UiEdit::RestoreSaved() {
  text_ = saved_;
  SetActive(false);
}

Result<void> UiEdit::HandleAction(UiAction& action) {
  if (!action.Record().IsKey()) return Fail(status::kUnsupported);
  return EditKey(action);
}

Result<void> UiEdit::EditKey(UiAction& action) {
  const ActionRecord& record = action.Record();
  if (!record.IsKey()) return Fail(status::kUnsupported);
  switch (EngineAction(KeyActionOf(record.key))) {
    case EngineAction::Left:
    case EngineAction::Right: return Active() ? Ok() : Result<void>(Fail(status::kUnsupported));
    case EngineAction::Up:
    case EngineAction::Down:
    case EngineAction::Escape:
      if (!Active()) return Fail(status::kUnsupported);
      RestoreSaved();
      return EditDraw();
    case EngineAction::Enter:
      if (HasCallback() && CallbackArgument() != nullptr) {
        auto& data = *static_cast<ControlValueData*>(CallbackArgument());
        data.variableIndex = Record().variableIndex;
        data.offset = IfrGetVarOffset(Record());
        data.byteCount = IfrGetStorageWidth(ControlOpcode(Record()));
        data.value = text_.c_str();
        NotifyCallback(&data);
      }
      SetActive(false);
      return EditDraw();
    case EngineAction::Backspace:
      if (text_.empty()) return Fail(status::kUnsupported);
      if (!Active()) {
        saved_ = text_;
        SetActive(true);
      }
      text_.pop_back();
      return EditDraw();
    default: break;
  }
  const bool room = text_.size() < maximumLength_ || !Active();
  if (record.key.key.scanCode != 0 || !AcceptsTyping() || !room || record.key.key.unicodeChar == 0)
    return Fail(status::kUnsupported);
  if (!Active()) {
    saved_ = text_;
    text_.clear();
    SetActive(true);
  }
  text_ += record.key.key.unicodeChar;
  return EditDraw();
}

// ---- Numeric --------------------------------------------------------------------------------------

const UiNumericControl::Ops UiNumericControl::kEngineOps = {&UiNumericControl::EngineDraw,
                                                            &UiNumericControl::EngineHandleAction};

UiNumericControl::Ops& UiNumericControl::ClassOps() {
  static Ops ops = kEngineOps;
  return ops;
}

Result<void> UiNumericControl::Initialize(const ControlRecord& record) {
  const IfrOp op = ControlOpcode(record);
  const uint16_t width = IfrGetStorageWidth(op);
  PresetMaximumLength(width < 2 ? kShortFieldLength : uint16_t(kCharactersPerByte * width));
  TRY(UiEdit::Initialize(record));
  spec_.size = width;
  spec_.minimum = IfrGetMinimum(op);
  spec_.maximum = IfrGetMaximum(op);
  spec_.step = IfrGetStep(op);
  spec_.base = op.Is(Opcode::Numeric)
                   ? NumericBaseFromFlags(op.Read<uint8_t>(offsetof(ifr::NumericQuestion<uint8_t>, flags)))
                   : NumericBase::Hex;
  refresh_.Reset(Record());
  ReadValue();
  return Ok();
}

void UiNumericControl::ReadValue() {
  uint8_t bytes[kValueBufferBytes] = {};
  const uint16_t width = std::min<uint16_t>(spec_.size, kValueBufferBytes);
  const uint32_t offset = IfrGetVarOffset(Record());
  uint64_t value = 0;
  if (VarCacheGetValue(Record().variableIndex, offset, MutableBytes(bytes, width)))
    std::memcpy(&value, bytes, sizeof(value));
  if (!NumericInRange(spec_, value) && width != 0) {
    uint8_t standard[kValueBufferBytes] = {};
    if (VarCacheGetValue(Record().variableIndex, offset, MutableBytes(standard, width), true))
      std::memcpy(&value, standard, sizeof(value));
  }
  value_ = NumericClamp(spec_, value);
  SetText(NumericFormat(spec_, value_));
}

Result<void> UiNumericControl::SetFocus(bool focused) { return UiEdit::SetFocus(focused); }

Result<uint16_t> UiNumericControl::GetControlHeight(const FrameLayout* frame) {
  const uint16_t left = frame != nullptr ? frame->left : 0;
  const uint8_t valueColumn = EngineTextLayout().valueColumn;
  return WrappedLines(ControlPrompt(Record()), valueColumn > left + 2 ? uint16_t(valueColumn - left - 2) : 1);
}

Result<void> UiNumericControl::EngineDraw(UiNumericControl& control) {
  if (!control.Active()) {
    const ConditionState state = ControlGetConditionState(control.Record());
    if (state != ConditionState::Normal && state != ConditionState::GrayedOut) return Fail(status::kUnsupported);
    control.ReadValue();
  }
  return control.EditDraw();
}

Result<void> UiNumericControl::EngineHandleAction(UiNumericControl& control, UiAction& action) {
  if (action.Record().IsTimer()) {
    if (control.Active() || RecordRefreshCount(control.Record()) == 0 || CurrentPageHasActiveControl())
      return Fail(status::kUnsupported);
    if (!control.refresh_.Tick(control.Record())) return Fail(status::kUnsupported);
    return ControlRefreshFromStorage(control.Record());
  }
  return control.NumericKey(action);
}

void UiNumericControl::CommitThroughTable(UiAction& action) {
  action.SetKey(KeyOf(efi::scan::kNull, u'\r'));
  (void)ClassOps().handleAction(*this, action);
}

Result<void> UiNumericControl::Commit(UiAction& action) {
  const std::optional<uint64_t> typed = NumericParse(spec_, Text());
  if (!typed) SetText(NumericFormat(spec_, spec_.minimum));
  const uint64_t value = typed.value_or(spec_.minimum);
  if (!NumericInRange(spec_, value)) {
    ShowInputRangeError();
    action.SetKey(KeyOf(efi::scan::kEsc, 0));
    return EditKey(action);
  }
  value_ = value;
  if (HasCallback() && CallbackArgument() != nullptr) {
    auto& data = *static_cast<ControlValueData*>(CallbackArgument());
    data.variableIndex = Record().variableIndex;
    data.offset = IfrGetVarOffset(Record());
    data.byteCount = spec_.size;
    data.value = &value_;
    CallbackSaveOldValue(&Record());
    NotifyCallback(&data);
  }
  UiControl* self = this;
  if ((Record().flags & control_flag::kInteractive) != 0) {
    (void)ControlInvokeCallback(Record(), Record().questionId, efi::browser_action::kChanging);
    self = PageControlFind(EngineControlType::Numeric, Record().hiiHandle, Record().questionId);
    if (self == nullptr) return Ok();
  }
  self->SetActive(false);
  return Ok();
}

bool UiNumericControl::StepValue(bool up) {
  const uint64_t value = TextToNumber(Text(), unsigned(spec_.base));
  const uint64_t end = up ? spec_.maximum : spec_.minimum;
  std::optional<uint64_t> stepped;
  if (value != end) stepped = NumericStep(spec_, value, up);
  SetText(NumericFormat(spec_, stepped.value_or(value)));
  return stepped.has_value();
}

Result<void> UiNumericControl::NumericKey(UiAction& action) {
  if (ReadOnly(Record())) return Fail(status::kUnsupported);
  const ActionRecord& record = action.Record();
  EngineAction code = EngineAction::None;
  if (record.IsKey()) {
    code = EngineAction(KeyActionOf(record.key));
  } else if (record.IsMouse()) {
    code = ControlActionOf(*this, record);
    if (code != EngineAction::Enter && ClickInside(*this, record.click) && Active()) return Fail(status::kUnsupported);
  } else {
    return Fail(status::kUnsupported);
  }
  const bool isSigned = spec_.base == NumericBase::Signed;
  switch (code) {
    case EngineAction::Left:
    case EngineAction::Right:
    case EngineAction::Up:
    case EngineAction::Down:
      if (Active()) CommitThroughTable(action);
      return Fail(status::kUnsupported);
    case EngineAction::Enter: return Commit(action);
    case EngineAction::Plus:
    case EngineAction::Minus: {
      if (spec_.step == 0 || Active()) {
        if (isSigned && Active()) return EditKey(action);
        return Fail(status::kUnsupported);
      }
      // A changed value is in range: the step checks it.
      if (StepValue(code == EngineAction::Plus)) CommitThroughTable(action);
      return ClassOps().draw(*this);
    }
    case EngineAction::Backspace: return EditKey(action);
    case EngineAction::Letter:
    case EngineAction::LetterK:
    case EngineAction::LetterM:
    case EngineAction::Digit:
      if (!record.IsKey() || !NumericAcceptsDigit(spec_.base, record.key.key.unicodeChar))
        return Fail(status::kUnsupported);
      return EditKey(action);
    default:
      if (Active()) {
        const efi::KeyCodeRecord original = record.key;
        CommitThroughTable(action);
        action.SetKey(original);
      }
      if (record.IsKey() && record.key.key.scanCode != 0) return EditKey(action);
      return Fail(status::kUnsupported);
  }
}

}  // namespace vorn::engine::ui
