#include "forms/text/date_time_control.h"

#include <array>

#include "core/hii/hii_strings.h"
#include "core/screen/screen_buffer.h"
#include "core/screen/text_layout.h"
#include "core/util/text.h"
#include "forms/logic/condition_state.h"
#include "forms/logic/driver_callback.h"
#include "forms/records/ifr_accessors.h"
#include "forms/text/screen_layout.h"
#include "forms/values/date_time.h"
#include "forms/values/question_values.h"
#include "platform/base/format.h"
#include "resources/string_tokens.h"

namespace vorn::engine::ui {
namespace {

constexpr size_t kColorLabelFocused = 10;
constexpr size_t kColorLabelNormal = 11;
constexpr size_t kColorSelectedForeground = 6;
constexpr size_t kColorSelectedBackground = 5;
constexpr size_t kColorValueForeground = 8;
constexpr size_t kColorControlForeground = 4;
constexpr size_t kColorControlBackground = 7;
constexpr uint8_t kGreyForeground = 0x08;

// Where each field's digits stand inside "[HH:MM:SS]", and after the day name in "[Day MM/DD/YYYY]".
constexpr std::array<uint16_t, kDateTimeFieldCount> kTimeFieldColumns = {1, 4, 7};
constexpr std::array<uint16_t, kDateTimeFieldCount> kDateFieldColumns = {2, 5, 8};
constexpr uint32_t kYearWithoutPadding = 1000;

constexpr std::array<efi::StringId, 7> kDayNames = {strings::kDaySunday,    strings::kDayMonday,   strings::kDayTuesday,
                                                    strings::kDayWednesday, strings::kDayThursday, strings::kDayFriday,
                                                    strings::kDaySaturday};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

template <typename Control>
bool HandlesKeys(const Control& control, const ActionRecord& action) {
  return control.Focused() && (action.IsKey() || action.IsMouse());
}

// A question whose value lives in its variable, not in the clock or the wake-up timer.
bool KeptInVariable(const ControlRecord& record) {
  const IfrOp op = ControlOpcode(record);
  if (!op) return false;
  uint8_t flags = 0;
  if (op.Is(Opcode::Date))
    flags = op.Read<uint8_t>(offsetof(ifr::Date, flags));
  else if (op.Is(Opcode::Time))
    flags = op.Read<uint8_t>(offsetof(ifr::Time, flags));
  else
    flags = op.Read<uint8_t>(ifr::kQuestionFlagsOffset);
  return (flags & ifr::date_time_flag::kStorageMask) == ifr::date_time_flag::kStorageNormal;
}

bool ReadOnly(const ControlRecord& record) { return (record.flags & control_flag::kReadOnly) != 0; }

}  // namespace

FieldDigits& DateDigits() {
  static FieldDigits digits;
  return digits;
}

FieldDigits& TimeDigits() {
  static FieldDigits digits;
  return digits;
}

// ---- Shared ---------------------------------------------------------------------------------------

Result<void> UiDateTimeControl::Initialize(const ControlRecord& record) {
  TRY(UiControl::Initialize(record));
  Record().helpToken = IfrGetHelpToken(ControlOpcode(Record()));
  refresh_.Reset(Record());
  valueColumn_ = EngineTextLayout().valueColumn;
  field_ = 0;
  StoreFocus(false);
  SetActive(false);
  labelFocused_ = SchemeColor(kColorLabelFocused);
  labelNormal_ = SchemeColor(kColorLabelNormal);
  selectedForeground_ = SchemeColor(kColorSelectedForeground);
  selectedBackground_ = SchemeColor(kColorSelectedBackground);
  valueForeground_ = SchemeColor(kColorValueForeground);
  return SetAttributes(SchemeColor(kColorControlForeground), SchemeColor(kColorControlBackground));
}

Result<void> UiDateTimeControl::SetCallback(void*, UiCallback, void*) { return Fail(status::kUnsupported); }

Result<uint16_t> UiDateTimeControl::GetControlHeight(const FrameLayout* frame) {
  const uint16_t left = frame != nullptr ? frame->left : 0;
  const uint16_t width = valueColumn_ > left + 2 ? uint16_t(valueColumn_ - left - 2) : 1;
  return WrappedLines(ControlPrompt(Record()), width);
}

Result<bool> UiDateTimeControl::DrawPromptPart() {
  const ConditionState state = ControlGetConditionState(Record());
  if (state != ConditionState::Normal && state != ConditionState::GrayedOut) return Fail(status::kUnsupported);
  greyed_ = state == ConditionState::GrayedOut;
  const uint8_t label = greyed_ ? kGreyForeground : (Focused() ? labelFocused_ : labelNormal_);
  const uint16_t width = valueColumn_;
  DrawPrompt(*this, ControlPrompt(Record()), width, label | Background());
  return greyed_;
}

uint8_t UiDateTimeControl::ValueAttribute() const {
  return (greyed_ ? kGreyForeground : valueForeground_) | Background();
}

uint8_t UiDateTimeControl::FieldAttribute(uint8_t field) const {
  if (Focused() && field == field_ && !greyed_) return selectedForeground_ | selectedBackground_;
  return ValueAttribute();
}

Result<void> UiDateTimeControl::TimerRefresh() {
  if (Active() || RecordRefreshCount(Record()) == 0 || CurrentPageHasActiveControl()) return Fail(status::kUnsupported);
  if (!refresh_.Tick(Record())) return Fail(status::kUnsupported);
  return ControlRefreshFromStorage(Record());
}

void UiDateTimeControl::CommitValue(const efi::Time& value) {
  CallbackSaveOldValue(&Record());
  (void)DateTimeControlWrite(Record(), value);
  if ((Record().flags & control_flag::kInteractive) != 0 && KeptInVariable(Record()))
    (void)ControlInvokeCallback(Record(), Record().questionId, efi::browser_action::kChanging);
  SetActive(false);
}

// ---- Date -----------------------------------------------------------------------------------------

const UiDateControl::Ops UiDateControl::kEngineOps = {&UiDateControl::EngineDraw, &UiDateControl::EngineHandleAction};

UiDateControl::Ops& UiDateControl::ClassOps() {
  static Ops ops = kEngineOps;
  return ops;
}

Result<void> UiDateControl::SetFocus(bool focused) {
  if (focused && ControlGetConditionState(Record()) != ConditionState::Normal) return Fail(status::kUnsupported);
  if (!Focused() || !focused) {
    StoreFocus(focused);
    SelectField(0);
  }
  return Ok();
}

void UiDateControl::IncrementField() {
  ControlDateTimeStore store(Record());
  DateFieldIncrement(store, Field(), DateDigits());
}

void UiDateControl::DecrementField() {
  ControlDateTimeStore store(Record());
  DateFieldDecrement(store, Field(), DateDigits());
}

void UiDateControl::CommitField() {
  efi::Time date{};
  (void)DateTimeControlRead(Record(), date);
  if (!Active()) return;
  DateFieldSet(date, Field(), DateDigits().Value());
  CommitValue(date);
}

void UiDateControl::TypeDigit(char16_t digit) {
  const bool year = Field() == DateField::Year;
  if (!Active()) {
    efi::Time date{};
    (void)DateTimeControlRead(Record(), date);
    SetActive(true);
    DateDigits().Clear();
    DateDigits().Start(DateFieldValue(date, Field()), year);
  }
  DateDigits().Type(digit, year);
}

Result<void> UiDateControl::EngineDraw(UiDateControl& control) {
  TRY(control.DrawPromptPart());
  efi::Time date{};
  (void)DateTimeControlRead(control.Record(), date);

  const uint16_t column = control.Column() + control.ValueColumn();
  const std::u16string day = HiiStringGet(EnginePackage(), kDayNames[DateDayOfWeek(date)]).value_or(u" ");
  const std::u16string frame = WideFormat(u"[%s ", day) + u"XX/XX/XXXX]";
  ScreenWriteString(column, control.Row(), frame, control.ValueAttribute());
  const uint16_t nameColumns = uint16_t(TextColumns(day));
  for (uint8_t field = 0; field < kDateTimeFieldCount; ++field) {
    std::u16string text;
    if (control.Active() && field == control.SelectedField()) {
      text = std::u16string(DateDigits().Text());
    } else if (DateField(field) == DateField::Year) {
      text = date.year >= kYearWithoutPadding ? WideFormat(u"%d", date.year) : WideFormat(u"%04d", date.year);
    } else {
      text = FormatTwoDigits(DateFieldValue(date, DateField(field)));
    }
    ScreenWriteString(column + nameColumns + kDateFieldColumns[field], control.Row(), text,
                      control.FieldAttribute(field));
  }
  MarkControlRows(control);
  return Ok();
}

Result<void> UiDateControl::EngineHandleAction(UiDateControl& control, UiAction& action) {
  const ActionRecord& record = action.Record();
  if (record.IsTimer()) return control.TimerRefresh();
  if (!HandlesKeys(control, record) || ReadOnly(control.Record())) return Fail(status::kUnsupported);
  switch (ControlActionOf(control, record)) {
    case EngineAction::ShiftTab:
      control.CommitField();
      control.SelectField(FieldPrevious(control.SelectedField()));
      return Ok();
    case EngineAction::Enter:
    case EngineAction::Tab:
      control.CommitField();
      control.SelectField(FieldNext(control.SelectedField()));
      return Ok();
    case EngineAction::Plus:
      control.CommitField();
      control.IncrementField();
      control.SetActive(true);
      return Ok();
    case EngineAction::Minus:
      control.CommitField();
      control.DecrementField();
      control.SetActive(true);
      return Ok();
    case EngineAction::Escape:
      if (!control.Active()) return Fail(status::kUnsupported);
      control.SetActive(false);
      return Ok();
    case EngineAction::Digit:
      if (!IsDigit(record.key.key.unicodeChar)) return Fail(status::kUnsupported);
      control.TypeDigit(record.key.key.unicodeChar);
      return ClassOps().draw(control);
    default: control.CommitField(); return Fail(status::kUnsupported);
  }
}

// ---- Time -----------------------------------------------------------------------------------------

const UiTimeControl::Ops UiTimeControl::kEngineOps = {&UiTimeControl::EngineDraw, &UiTimeControl::EngineHandleAction};

UiTimeControl::Ops& UiTimeControl::ClassOps() {
  static Ops ops = kEngineOps;
  return ops;
}

Result<void> UiTimeControl::SetFocus(bool focused) {
  if (focused && ControlGetConditionState(Record()) != ConditionState::Normal) return Fail(status::kUnsupported);
  if (focused && Focused()) return Ok();
  StoreFocus(focused);
  SelectField(0);
  ResetEditMarks();
  return Ok();
}

void UiTimeControl::ResetEditMarks() {
  lowerBound_ = 0;
  upperMark_ = kNoUpperMark;
}

void UiTimeControl::IncrementField() {
  SetActive(true);
  ControlDateTimeStore store(Record());
  TimeFieldIncrement(store, Field(), TimeDigits());
  SetActive(false);
}

void UiTimeControl::DecrementField() {
  SetActive(true);
  ControlDateTimeStore store(Record());
  TimeFieldDecrement(store, Field(), lowerBound_, TimeDigits());
  SetActive(false);
}

void UiTimeControl::CommitField() {
  if (!Active()) return;
  TimeFieldSet(time_, Field(), TimeDigits().Value());
  CommitValue(time_);
}

void UiTimeControl::TypeDigit(char16_t digit) {
  if (!Active()) {
    SetActive(true);
    TimeDigits().Start(TimeFieldValue(time_, Field()), false);
  }
  TimeDigits().Type(digit, false);
}

Result<void> UiTimeControl::EngineDraw(UiTimeControl& control) {
  TRY(control.DrawPromptPart());
  if (!control.Active()) (void)DateTimeControlRead(control.Record(), control.time_);
  const uint16_t column = control.Column() + control.ValueColumn();
  ScreenWriteString(column, control.Row(), u"[  :  :  ]", control.ValueAttribute());
  for (uint8_t field = 0; field < kDateTimeFieldCount; ++field) {
    const std::u16string text = control.Active() && field == control.SelectedField()
                                    ? std::u16string(TimeDigits().Text())
                                    : FormatTwoDigits(TimeFieldValue(control.time_, TimeField(field)));
    ScreenWriteString(column + kTimeFieldColumns[field], control.Row(), text, control.FieldAttribute(field));
  }
  MarkControlRows(control);
  return Ok();
}

Result<void> UiTimeControl::EngineHandleAction(UiTimeControl& control, UiAction& action) {
  const ActionRecord& record = action.Record();
  if (record.IsTimer()) return control.TimerRefresh();
  if (!HandlesKeys(control, record) || ReadOnly(control.Record())) return Fail(status::kUnsupported);
  (void)DateTimeControlRead(control.Record(), control.time_);
  Result<void> result = Ok();
  switch (ControlActionOf(control, record)) {
    case EngineAction::ShiftTab:
      control.CommitField();
      control.SelectField(FieldPrevious(control.SelectedField()));
      break;
    case EngineAction::Enter:
    case EngineAction::Tab:
      control.CommitField();
      control.SelectField(FieldNext(control.SelectedField()));
      break;
    case EngineAction::Plus:
      control.CommitField();
      control.IncrementField();
      control.SetActive(true);
      break;
    case EngineAction::Minus:
      control.CommitField();
      control.DecrementField();
      control.SetActive(true);
      break;
    case EngineAction::Escape:
      if (control.Active())
        control.SetActive(false);
      else
        result = Fail(status::kUnsupported);
      break;
    case EngineAction::Digit:
      if (!IsDigit(record.key.key.unicodeChar)) {
        result = Fail(status::kUnsupported);
        break;
      }
      control.TypeDigit(record.key.key.unicodeChar);
      result = ClassOps().draw(control);
      break;
    default:
      control.CommitField();
      result = Fail(status::kUnsupported);
      break;
  }
  control.ResetEditMarks();
  return result;
}

}  // namespace vorn::engine::ui
