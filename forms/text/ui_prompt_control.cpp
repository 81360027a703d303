#include "forms/text/ui_prompt_control.h"

#include <vector>

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/hooks/hook_table.h"
#include "core/screen/screen_buffer.h"
#include "forms/logic/condition_state.h"
#include "forms/text/ui_action.h"
#include "forms/text/ui_message_box.h"
#include "forms/text/ui_popup_edit.h"
#include "platform/services/firmware.h"

namespace vorn::engine::ui {
namespace {

constexpr size_t kFocusedBackgroundEntry = 5;
constexpr size_t kFocusedForegroundEntry = 6;
constexpr size_t kNormalBackgroundEntry = 7;
constexpr size_t kNormalForegroundEntry = 8;

bool IsQuestionOpcode(ifr::Opcode code) {
  switch (code) {
    case ifr::Opcode::OneOf:
    case ifr::Opcode::Checkbox:
    case ifr::Opcode::Numeric:
    case ifr::Opcode::Password:
    case ifr::Opcode::Ref:
    case ifr::Opcode::Date:
    case ifr::Opcode::Time:
    case ifr::Opcode::String:
    case ifr::Opcode::OrderedList: return true;
    default: return false;
  }
}

struct EditResult {
  uint8_t outcome = kNoAnswer;
};

void EditDone(void* context, UiObject&, void* argument) {
  static_cast<EditResult*>(context)->outcome =
      argument == nullptr ? uint8_t(EditOutcome::Cancelled) : uint8_t(EditOutcome::Entered);
}

class CursorVisibility {
 public:
  CursorVisibility() : out_(fw::System().conOut) {
    if (out_ != nullptr && out_->mode != nullptr) visible_ = out_->mode->cursorVisible != 0;
  }
  ~CursorVisibility() {
    if (out_ != nullptr) out_->EnableCursor(out_, visible_);
  }
  void ShowAt(uint8_t attribute, uint32_t column, uint32_t row) {
    if (out_ == nullptr) return;
    out_->SetAttribute(out_, attribute);
    out_->SetCursorPosition(out_, column, row);
    out_->EnableCursor(out_, true);
  }

 private:
  efi::SimpleTextOutputProtocol* out_;
  bool visible_ = false;
};

}  // namespace

void WideStrToUpperN(std::u16string& text, size_t count) {
  for (size_t i = 0; i < count && i < text.size(); ++i)
    if (text[i] >= u'a' && text[i] <= u'z') text[i] = char16_t(text[i] - u'a' + u'A');
}

TextPageLinks& EngineTextPageLinks() {
  static TextPageLinks links;
  return links;
}

Result<void> UiPromptControl::Initialize(const ControlRecord& record) {
  TRY(UiControl::Initialize(record));
  uint8_t normalForeground = 0;
  uint8_t normalBackground = 0;
  HookGetColorScheme(ColorSchemeRequest()
                         .Want(kFocusedBackgroundEntry, &focusedBackground_)
                         .Want(kFocusedForegroundEntry, &focusedForeground_)
                         .Want(kNormalBackgroundEntry, &normalBackground)
                         .Want(kNormalForegroundEntry, &normalForeground));
  TRY(SetAttributes(normalForeground, normalBackground));
  Record().helpToken = IfrGetHelpToken(ControlOpcode(record));
  return Ok();
}

Result<void> UiPromptControl::SetFocus(bool focused) {
  if (ControlGetConditionState(Record()) != ConditionState::Normal) return Fail(status::kUnsupported);
  StoreFocus(focused);
  return Ok();
}

std::optional<ConditionState> UiPromptControl::DrawableState() const {
  const ConditionState state = ControlGetConditionState(Record());
  if (state != ConditionState::Normal && state != ConditionState::GrayedOut) return std::nullopt;
  return state;
}

std::optional<std::u16string> UiPromptControl::Prompt() const {
  return HiiStringGet(Record().hiiHandle, IfrGetPromptToken(ControlOpcode(Record())));
}

uint8_t EngineMessageShow(efi::StringId title, efi::StringId text, uint8_t type) {
  MessageBoxRecord record{};
  record.handle = EnginePackage();
  record.titleToken = title;
  record.textToken = text;
  return MessageBoxShow(record, type);
}

Result<EditOutcome> TextEditPopupShow(const ControlRecord& control, efi::HiiHandle handle, efi::StringId prompt,
                                      bool masked, WipedText& text) {
  const IfrOp opcode = ControlOpcode(control);
  if (!opcode) return Fail(status::kInvalidParameter);
  // The popup takes its title and maximum from a copy of the question with the prompt replaced.
  std::vector<uint8_t> copy(opcode.Address(), opcode.Address() + opcode.Length());
  if (IsQuestionOpcode(opcode.Code()) && copy.size() >= ifr::kPromptOffset + sizeof(efi::StringId))
    std::memcpy(copy.data() + ifr::kPromptOffset, &prompt, sizeof prompt);
  ControlRecord description{};
  description.hiiHandle = handle;
  description.flags = control_flag::kValid;
  description.variableIndex = control.variableIndex;
  description.opcode = reinterpret_cast<uintptr_t>(copy.data());

  CursorVisibility cursor;
  auto popup = TRY(UiCreate<UiPopupEdit>());
  TRY(popup->SetText(text.Text()));
  TRY(popup->SetType(masked ? kEditPassword : kEditPlain));
  TRY(popup->Initialize(description));
  EditResult result;
  ControlValueData value;
  TRY(popup->SetCallback(&result, EditDone, &value));
  TRY(popup->SetDimensions(popup->Width(), popup->Height()));
  auto lease = TRY(ActionLease::Acquire());
  UiAction& action = *lease;
  bool placeCursor = true;
  while (result.outcome == kNoAnswer) {
    action.Clear();
    (void)popup->Draw();
    ScreenFlush();
    if (placeCursor) cursor.ShowAt(popup->Attribute(), popup->CursorColumn(), popup->CursorRow());
    placeCursor = false;
    if (!action.GetAction()) continue;
    placeCursor = popup->HandleAction(action).ok();
  }
  if (EditOutcome(result.outcome) == EditOutcome::Cancelled) return EditOutcome::Cancelled;
  text.Assign(popup->Text());
  return EditOutcome::Entered;
}

}  // namespace vorn::engine::ui
