#include "forms/text/ui_password_control.h"

#include <vector>

#include "core/hii/hii_protocols.h"
#include "core/hooks/hook_table.h"
#include "core/input/action_map.h"
#include "core/passwords/drive_security.h"
#include "core/passwords/setup_passwords.h"
#include "core/screen/screen_buffer.h"
#include "core/screen/text_layout.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "forms/logic/driver_callback.h"
#include "forms/text/ui_action.h"
#include "forms/text/ui_message_box.h"
#include "forms/values/question_values.h"
#include "resources/string_tokens.h"

namespace vorn::engine::ui {
namespace {

constexpr uint8_t kGreyForeground = efi::text_color::kDarkGray;
constexpr uint8_t kOkBox = 1;
constexpr uint8_t kYesNoBox = 3;
constexpr uint8_t kYes = 0;

bool ClickInside(const UiControl& control, const ClickRecord& click) {
  return click.row >= control.Row() && click.row < uint32_t(control.Row() + std::max<uint16_t>(control.Height(), 1)) &&
         click.column >= control.Column() && click.column < uint32_t(control.Column() + control.Width());
}

}  // namespace

uint16_t UiPasswordControl::MaxLength() const {
  return uint16_t(std::min<uint64_t>(IfrGetMaximum(ControlOpcode(Record())), 0xFFFF));
}

// The engine's own variables keep their passwords upper-cased.
bool UiPasswordControl::UpperCased() const {
  const uint32_t index = Record().variableIndex;
  return index == Index(SetupVariable::EngineSetup) || index == Index(SetupVariable::DriveSecurity);
}

Result<void> UiPasswordControl::Draw() {
  const auto state = DrawableState();
  if (!state) return Fail(status::kUnsupported);
  const auto prompt = Prompt();
  if (!prompt) return Fail(status::kOutOfResources);
  uint8_t attribute = Focused() ? FocusedAttribute() : Attribute();
  if (*state == ConditionState::GrayedOut) attribute = uint8_t((attribute & 0xF0) | kGreyForeground);
  if (Height() < 2)
    ScreenWriteString(Column(), Row(), std::u16string_view(*prompt).substr(0, TextCharsInWidth(*prompt, Width())),
                      attribute);
  else
    ScreenWriteLines(Column(), Row(), Width(), Height(), *prompt, attribute);
  ScreenMarkDirty(Row(), Row() + std::max<uint16_t>(Height(), 1) - 1);
  return Ok();
}

Result<void> UiPasswordControl::HandleAction(UiAction& action) {
  const ActionRecord& record = action.Record();
  bool chosen = false;
  if (record.IsKey()) {
    chosen = HookMapKeyToAction(record.key, KeyToAction) == Code(EngineAction::Enter);
  } else if (record.IsMouse()) {
    ClickRecord click = record.click;
    chosen = HookMapClickToAction(click, ClickToAction) == Code(EngineAction::Enter) && ClickInside(*this, click);
  }
  if (!chosen) return Fail(status::kUnsupported);
  action.Clear();
  (void)Edit();
  return Ok();
}

Result<uint16_t> UiPasswordControl::GetControlHeight(const FrameLayout* frame) {
  const auto prompt = Prompt();
  if (!prompt) return Fail(status::kOutOfResources);
  const uint16_t width = frame != nullptr && frame->width > 2 ? uint16_t(frame->width - 2) : Width();
  const WrappedText wrapped = TRY(TextWrapToWidth(*prompt, std::max<uint16_t>(width, 1)));
  return std::max<uint16_t>(wrapped.lineCount, 1);
}

bool UiPasswordControl::CheckOld(std::u16string_view text) const {
  const size_t bytes = size_t{MaxLength()} * sizeof(char16_t);
  std::vector<uint8_t> stored(bytes, 0);
  if (!VarCacheGetValue(Record().variableIndex, IfrGetVarOffset(Record()), MutableBytes(stored.data(), bytes)))
    return false;
  std::vector<uint8_t> typed(bytes + sizeof(char16_t), 0);
  WipedText copy{std::u16string(text.substr(0, MaxLength()))};
  if (UpperCased()) WideStrToUpperN(copy.Text(), MaxLength());
  std::memcpy(typed.data(), copy.Text().data(), copy.Text().size() * sizeof(char16_t));
  if (PasswordControlNeedsEncoding(Record()))
    HookDispatchWithArgs(HookId::HOOK_PASSWORD_ENCODE, PasswordEncode, reinterpret_cast<uintptr_t>(typed.data()),
                         bytes);
  const bool same = std::memcmp(typed.data(), stored.data(), bytes) == 0;
  std::fill(typed.begin(), typed.end(), 0);
  std::fill(stored.begin(), stored.end(), 0);
  return same;
}

Result<EditOutcome> UiPasswordControl::Ask(efi::StringId prompt, WipedText& text) {
  return TextEditPopupShow(Record(), EnginePackage(), prompt, true, text);
}

Result<void> UiPasswordControl::Edit() {
  WipedText old;
  WipedText typed;
  WipedText confirmed;
  // The current password is asked for whenever one is set; a drive password may be the drive's.
  if (PasswordControlIsSet(Record())) {
    if (TRY(Ask(strings::kEnterCurrentPassword, old)) == EditOutcome::Cancelled) return Fail(status::kAborted);
    const bool known = CheckOld(old.Text()) || HddSecCheckPassword(Record(), old.Text(), true) == status::kSuccess;
    if (!known) {
      EngineMessageShow(strings::kErrorTitle, strings::kInvalidPassword, kOkBox);
      return Fail(status::kAborted);
    }
  }

  if (TRY(Ask(strings::kCreateNewPassword, typed)) == EditOutcome::Cancelled) return Fail(status::kAborted);
  const bool driveVariable = Record().variableIndex == Index(SetupVariable::DriveSecurity);
  bool clearing = false;
  while (true) {
    if (typed.Text().empty() && driveVariable) break;
    if (!typed.Text().empty() && UpperCased()) WideStrToUpperN(typed.Text(), typed.Text().size());
    if (!PasswordControlIsSet(Record()) || !typed.Text().empty()) break;
    if (EngineMessageShow(strings::kWarningTitle, strings::kClearOldPasswordQuestion, kYesNoBox) == kYes) {
      clearing = true;
      break;
    }
    if (TRY(Ask(strings::kCreateNewPassword, typed)) == EditOutcome::Cancelled) return Fail(status::kAborted);
  }

  if (!clearing) {
    const IfrOp opcode = ControlOpcode(Record());
    const size_t length = typed.Text().size();
    const uint8_t minimum = uint8_t(IfrGetMinimum(opcode));
    const uint8_t maximum = uint8_t(IfrGetMaximum(opcode));
    if (length != 0 && (length < minimum || length > maximum)) {
      EngineMessageShow(strings::kErrorTitle, strings::kInvalidInputRange, kOkBox);
      return Fail(status::kAborted);
    }
    // Every new password is confirmed, an empty one included: a stray Enter sets nothing.
    if (TRY(Ask(strings::kConfirmNewPassword, confirmed)) == EditOutcome::Cancelled) return Fail(status::kAborted);
    if (UpperCased()) WideStrToUpperN(confirmed.Text(), confirmed.Text().size());
    if (confirmed.Text() != typed.Text()) {
      EngineMessageShow(strings::kErrorTitle, strings::kInvalidPassword, kOkBox);
      return Fail(status::kAborted);
    }
  }
  return Store(typed);
}

// The new text goes to the callback only; the control keeps no copy of it.
Result<void> UiPasswordControl::Store(const WipedText& text) {
  auto* data = static_cast<ControlValueData*>(CallbackArgument());
  if (HasCallback() && data != nullptr) {
    data->variableIndex = Record().variableIndex;
    data->offset = IfrGetVarOffset(Record());
    data->byteCount = uint32_t(MaxLength()) * sizeof(char16_t);
    data->value = text.Text().c_str();
    CallbackSaveNewText(&Record(), text.Text());
    CallbackSaveOldValue(&Record());
    NotifyCallback(data);
    data->value = nullptr;
    HddSecRefreshStatus();
  }
  if ((Record().flags & control_flag::kInteractive) != 0) {
    (void)ControlInvokeCallback(Record(), Record().questionId, efi::browser_action::kChanging);
    // The driver may have rebuilt the page, and this control with it.
    if (!EngineTextPageLinks().stillShown(*this)) return Ok();
  }
  SetActive(false);
  return Ok();
}

}  // namespace vorn::engine::ui
