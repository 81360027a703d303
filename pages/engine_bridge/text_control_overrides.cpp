#include "pages/engine_bridge/text_control_overrides.h"

#include "forms/values/date_time.h"
#include "forms/values/question_values.h"

namespace vorn::pages {
namespace {

using engine::EngineAction;
using engine::ui::ActionRecord;
using engine::ui::UiAction;
using engine::ui::UiControl;
using engine::ui::UiDateControl;
using engine::ui::UiNumericControl;
using engine::ui::UiTimeControl;

template <typename Control>
Result<void> DrawNothing(Control&) {
  return Fail(status::kUnsupported);
}

bool ReadOnly(const UiControl& control) { return (control.Record().flags & engine::control_flag::kReadOnly) != 0; }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Timer ticks re-read the value every refresh interval, unless the control or another of the page
// is being edited.
template <typename Control>
Result<void> PeriodicRefresh(Control& control) {
  if (control.Active() || engine::ui::RecordRefreshCount(control.Record()) == 0 ||
      engine::ui::CurrentPageHasActiveControl())
    return Fail(status::kUnsupported);
  if (!control.Refresh().Tick(control.Record())) return Fail(status::kUnsupported);
  return engine::ControlRefreshFromStorage(control.Record());
}

// The action of a key, or Enter for a click on the control; nothing for other clicks and for
// read-only questions. The value is read first, as the engine's handling does.
std::optional<EngineAction> KeyAction(UiControl& control, const ActionRecord& record) {
  if (ReadOnly(control)) return std::nullopt;
  efi::Time value{};
  (void)engine::DateTimeControlRead(control.Record(), value);
  const EngineAction code = engine::ui::ControlActionOf(control, record);
  if (record.IsMouse() && code != EngineAction::Enter) return std::nullopt;
  return code;
}

Result<void> GuiDateControlKey(UiDateControl& control, UiAction& action) {
  const auto code = KeyAction(control, action.Record());
  if (!code) return Fail(status::kUnsupported);
  switch (*code) {
    case EngineAction::Tab:
    case EngineAction::Enter: control.SelectField(engine::FieldNext(control.SelectedField())); return Ok();
    case EngineAction::ShiftTab: control.SelectField(engine::FieldPrevious(control.SelectedField())); return Ok();
    case EngineAction::Plus:
      control.IncrementField();
      control.SetActive(true);
      return Ok();
    case EngineAction::Minus:
      control.DecrementField();
      control.SetActive(true);
      return Ok();
    case EngineAction::Escape:
      if (!control.Active()) return Fail(status::kUnsupported);
      control.SetActive(false);
      return Ok();
    case EngineAction::Digit:
      if (!IsDigit(action.Record().key.key.unicodeChar)) return Fail(status::kUnsupported);
      control.TypeDigit(action.Record().key.key.unicodeChar);
      return UiDateControl::ClassOps().draw(control);
    default: return Fail(status::kUnsupported);
  }
}

Result<void> TimeKeyAction(UiTimeControl& control, UiAction& action, EngineAction code) {
  auto commitWhileEditing = [&] {
    if (control.Active()) control.CommitField();
  };
  switch (code) {
    case EngineAction::Tab:
      commitWhileEditing();
      control.SelectField(engine::FieldNext(control.SelectedField()));
      return Ok();
    case EngineAction::ShiftTab:
      commitWhileEditing();
      control.SelectField(engine::FieldPrevious(control.SelectedField()));
      return Ok();
    case EngineAction::Enter:
      control.CommitField();
      control.ResetEditMarks();
      commitWhileEditing();
      control.SelectField(engine::FieldNext(control.SelectedField()));
      return Ok();
    case EngineAction::Plus:
      commitWhileEditing();
      control.IncrementField();
      control.SetActive(true);
      return Ok();
    case EngineAction::Minus:
      commitWhileEditing();
      control.DecrementField();
      control.SetActive(true);
      return Ok();
    case EngineAction::Escape:
      if (!control.Active()) return Fail(status::kUnsupported);
      control.SetActive(false);
      return Ok();
    case EngineAction::Digit:
      if (!IsDigit(action.Record().key.key.unicodeChar)) return Fail(status::kUnsupported);
      control.TypeDigit(action.Record().key.key.unicodeChar);
      return UiTimeControl::ClassOps().draw(control);
    default: commitWhileEditing(); return Fail(status::kUnsupported);
  }
}

Result<void> GuiTimeControlKey(UiTimeControl& control, UiAction& action) {
  const auto code = KeyAction(control, action.Record());
  if (!code) return Fail(status::kUnsupported);
  const Result<void> result = TimeKeyAction(control, action, *code);
  control.ResetEditMarks();
  return result;
}

bool IsInput(const ActionRecord& record) { return record.IsKey() || record.IsMouse(); }

}  // namespace

Result<void> GuiDateControlHandleAction(UiDateControl& control, UiAction& action) {
  const ActionRecord& record = action.Record();
  if (record.IsTimer()) return PeriodicRefresh(control);
  if (IsInput(record) && control.Focused()) return GuiDateControlKey(control, action);
  return Fail(status::kUnsupported);
}

Result<void> GuiTimeControlHandleAction(UiTimeControl& control, UiAction& action) {
  const ActionRecord& record = action.Record();
  if (record.IsTimer()) return PeriodicRefresh(control);
  if (IsInput(record) && control.Focused()) return GuiTimeControlKey(control, action);
  return Fail(status::kUnsupported);
}

Result<void> GuiNumericControlHandleAction(UiNumericControl& control, UiAction& action) {
  if (!action.Record().IsTimer()) return Fail(status::kUnsupported);
  return PeriodicRefresh(control);
}

void GuiPatchEngineTextControls() {
  UiDateControl::ClassOps().draw = DrawNothing<UiDateControl>;
  UiDateControl::ClassOps().handleAction = GuiDateControlHandleAction;
  UiTimeControl::ClassOps().handleAction = GuiTimeControlHandleAction;
  UiNumericControl::ClassOps().handleAction = GuiNumericControlHandleAction;
  UiNumericControl::ClassOps().draw = DrawNothing<UiNumericControl>;
}

}  // namespace vorn::pages
