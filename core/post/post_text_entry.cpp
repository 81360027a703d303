// The POST services' text-entry box: a column of labelled fields, each one an edit popup drawn as
// a bracketed field inside one box, with the caller's character classes and validation.
#include <algorithm>
#include <vector>

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/hooks/hook_table.h"
#include "core/input/action_map.h"
#include "core/post/post_popups.h"
#include "core/screen/screen_buffer.h"
#include "core/screen/text_layout.h"
#include "forms/records/ifr_accessors.h"
#include "forms/text/ui_action.h"
#include "forms/text/ui_popup.h"
#include "forms/text/ui_popup_edit.h"
#include "platform/services/firmware.h"

namespace vorn::engine {
namespace {

using ui::UiPopupEdit;

constexpr uint8_t kTextEntryControlType = 19;
constexpr size_t kEntryForegroundEntry = 14;
constexpr size_t kEntryBackgroundEntry = 15;
constexpr uint8_t kFocusedAttribute = efi::TextAttribute(efi::text_color::kWhite, efi::text_color::kBlack);
constexpr uint32_t kBoxExtraColumns = 12;
constexpr uint32_t kTitleExtraColumns = 8;
constexpr uint32_t kLabelGapColumns = 6;
constexpr uint32_t kLabelToFieldColumns = 2;

enum class EntryOutcome : uint8_t { Done = 0, Cancelled = 1, Running = 255 };

// Drawn in place of the edit popup's own box while the text entry runs: the label right-aligned
// before a bracketed field.
Result<void> TextEntryFieldDraw(UiPopupEdit& field) {
  const uint32_t column = field.Column();
  const uint32_t row = field.Row();
  const uint32_t maximum = field.MaxLength();
  const uint8_t attribute = field.Focused() ? kFocusedAttribute : field.Attribute();
  const uint32_t labelColumns = TextColumns(field.Title());
  if (column >= labelColumns + kLabelToFieldColumns)
    ScreenWriteString(column - labelColumns - kLabelToFieldColumns, row, field.Title(), attribute);
  ScreenWriteString(column, row, u"[", attribute);
  ScreenWriteString(column + maximum + 1, row, u"]", attribute);
  ScreenWriteString(column + 1, row, std::u16string(maximum, kBlankCell), attribute);
  if (field.Focused()) ScreenFillRect(column + 1, row, maximum, field.Height(), field.Background());

  std::u16string shown = field.Text();
  if (field.Mask() != 0) std::fill(shown.begin(), shown.end(), field.Mask());
  if (!shown.empty()) {
    // The field's interior is `maximum` columns wide; a full field shows all of its text.
    auto wrapped = TextWrapToWidth(shown, uint16_t(std::max<uint32_t>(maximum, 1)));
    if (wrapped) {
      std::u16string_view rest = wrapped->View();
      for (uint32_t i = 0; i < wrapped->lineCount && i < field.Height(); ++i) {
        const size_t end = rest.find(u'\n');
        ScreenWriteString(column + 1, row + i, rest.substr(0, end), attribute);
        if (end == std::u16string_view::npos) break;
        rest.remove_prefix(end + 1);
      }
    }
  }
  // Only the field's own rows: marking the rows above the box as well would send them again and
  // wipe a picture beside the text (the POST logo).
  ScreenMarkDirty(row, row + std::max<uint32_t>(field.Height(), 1) - 1);
  return Ok();
}

bool Accepts(uint8_t characterClass, efi::TextEntryValidate validate, uint16_t index, char16_t c,
             const std::u16string& text) {
  const bool digit = c >= u'0' && c <= u'9';
  const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
  switch (characterClass) {
    case efi::text_entry_class::kDigits: return digit;
    case efi::text_entry_class::kLetters: return letter;
    case efi::text_entry_class::kLettersAndDigits: return digit || letter;
    case efi::text_entry_class::kValidated: return validate == nullptr || validate(index, c, text.c_str()) != 0;
    default: return true;
  }
}

// One field's edit popup with the synthetic STRING question that describes it.
struct EntryField {
  ifr::String opcode{};
  ui::UiPtr<UiPopupEdit> edit;
};

void IgnoreResult(void*, ui::UiObject&, void*) {}

class TextEntryDialog {
 public:
  TextEntryDialog(efi::HiiHandle handle, efi::TextEntryField* fields, uint16_t count, efi::TextEntryValidate validate)
      : handle_(handle), fields_(fields), count_(count), validate_(validate) {}

  Result<void> Build(efi::StringId titleToken);
  EntryOutcome Run(ui::UiAction& action);
  Result<void> CopyResults();

 private:
  Result<void> BuildField(uint16_t index);
  Result<void> Place();
  void DrawAll();
  void Focus(uint16_t index);
  void ShowCursor(UiPopupEdit& field);
  void OfferKey(ui::UiAction& action);

  efi::HiiHandle handle_;
  efi::TextEntryField* fields_;
  uint16_t count_;
  efi::TextEntryValidate validate_;
  ifr::Subtitle boxOpcode_{};
  ui::UiPtr<ui::UiPopup> box_;
  std::vector<EntryField> entries_;
  uint32_t widestLabel_ = 0;
  uint32_t largestMaximum_ = 0;
  uint32_t fieldOffset_ = 0;
  uint16_t current_ = 0;
};

Result<void> TextEntryDialog::Build(efi::StringId titleToken) {
  box_ = TRY(ui::UiCreate<ui::UiPopup>());
  boxOpcode_.header.opcode = ifr::Opcode::Subtitle;
  boxOpcode_.header.lengthAndScope = sizeof(ifr::Subtitle);
  boxOpcode_.statement.prompt = titleToken;
  ControlRecord description{};
  description.hiiHandle = handle_;
  description.flags = control_flag::kValid;
  description.type = kTextEntryControlType;
  description.opcode = reinterpret_cast<uintptr_t>(&boxOpcode_);
  TRY(box_->Initialize(description));
  uint8_t foreground = 0;
  uint8_t background = 0;
  HookGetColorScheme(
      ColorSchemeRequest().Want(kEntryForegroundEntry, &foreground).Want(kEntryBackgroundEntry, &background));
  TRY(box_->SetAttributes(foreground, background));
  box_->SetFrame(true);
  if (titleToken != kNoStringToken) box_->SetTitle(HiiStringGet(handle_, titleToken).value_or(u""));

  entries_.resize(count_);
  for (uint16_t i = 0; i < count_; ++i) TRY(BuildField(i));
  return Place();
}

Result<void> TextEntryDialog::BuildField(uint16_t index) {
  const efi::TextEntryField& field = fields_[index];
  if (field.result == nullptr || field.maximumLength == 0) return Fail(status::kInvalidParameter);
  EntryField& entry = entries_[index];
  entry.edit = TRY(ui::UiCreate<UiPopupEdit>());
  entry.opcode.header.opcode = ifr::Opcode::String;
  entry.opcode.header.lengthAndScope = sizeof(ifr::String);
  entry.opcode.question.prompt = field.labelToken;
  entry.opcode.maxSize = field.maximumLength;
  ControlRecord description{};
  description.hiiHandle = handle_;
  description.flags = control_flag::kValid;
  description.opcode = reinterpret_cast<uintptr_t>(&entry.opcode);
  UiPopupEdit& edit = *entry.edit;
  TRY(edit.Initialize(description));
  TRY(edit.SetText(std::u16string_view(field.result, std::char_traits<char16_t>::length(field.result))
                       .substr(0, field.maximumLength)));
  TRY(edit.SetType(field.hidden != 0 ? ui::kEditPassword : ui::kEditPlain));
  TRY(edit.SetCallback(nullptr, IgnoreResult, nullptr));
  widestLabel_ = std::max<uint32_t>(widestLabel_, TextColumns(edit.Title()));
  largestMaximum_ = std::max<uint32_t>(largestMaximum_, uint32_t(IfrGetMaximum(ControlOpcode(edit.Record()))));
  return Ok();
}

Result<void> TextEntryDialog::Place() {
  uint32_t width = widestLabel_ + largestMaximum_ + kBoxExtraColumns;
  const uint32_t height = count_ + 2u;
  const uint32_t titleColumns = TextColumns(box_->Title());
  if (titleColumns > width) {
    width = titleColumns + kTitleExtraColumns;
    fieldOffset_ = widestLabel_ + (width - largestMaximum_ - widestLabel_ - 2) / 2;
  } else {
    fieldOffset_ = widestLabel_ + kLabelGapColumns;
  }
  const TextScreenState& screen = EngineScreen();
  if (screen.columns < width + 2 || screen.rows < height + 2) return Fail(status::kUnsupported);
  TRY(box_->SetDimensions(uint16_t(width), uint16_t(height)));
  return Ok();
}

void TextEntryDialog::Focus(uint16_t index) {
  current_ = index;
  for (uint16_t i = 0; i < count_; ++i) (void)entries_[i].edit->SetFocus(i == index);
}

void TextEntryDialog::DrawAll() {
  (void)box_->Draw();
  for (uint16_t i = 0; i < count_; ++i) {
    UiPopupEdit& edit = *entries_[i].edit;
    (void)edit.SetPosition(uint16_t(box_->Column() + fieldOffset_), uint16_t(box_->Row() + i + 1));
    (void)edit.UiControl::SetDimensions(edit.MaxLength(), 1);
    (void)edit.Draw();
  }
  ScreenMarkDirty(box_->Row() >= 2 ? box_->Row() - 2u : 0u, box_->Row() + box_->Height());
  ScreenFlush();
}

void TextEntryDialog::ShowCursor(UiPopupEdit& field) {
  efi::SimpleTextOutputProtocol* out = fw::System().conOut;
  if (out == nullptr) return;
  out->SetAttribute(out, field.Attribute());
  out->SetCursorPosition(out, field.Column() + 1 + field.Text().size(), field.Row());
  out->EnableCursor(out, field.Text().size() < field.MaxLength());
}

void TextEntryDialog::OfferKey(ui::UiAction& action) {
  UiPopupEdit& field = *entries_[current_].edit;
  const efi::KeyCodeRecord& key = action.Record().key;
  const uint32_t code = HookMapKeyToAction(key, KeyToAction);
  const bool passesFilter = code == Code(EngineAction::None) || code == Code(EngineAction::Tab) ||
                            code == Code(EngineAction::Backspace) || code == Code(EngineAction::Escape);
  if (key.key.unicodeChar != 0 && !passesFilter &&
      !Accepts(fields_[current_].characterClass, validate_, current_, key.key.unicodeChar, field.Text()))
    return;
  (void)field.HandleAction(action);
  ShowCursor(field);
}

EntryOutcome TextEntryDialog::Run(ui::UiAction& action) {
  Focus(0);
  DrawAll();
  ShowCursor(*entries_[0].edit);
  while (true) {
    action.Clear();
    DrawAll();
    if (!action.GetAction() || !action.Record().IsKey()) continue;
    switch (EngineAction(HookMapKeyToAction(action.Record().key, KeyToAction))) {
      case EngineAction::Up:
        if (current_ > 0) Focus(uint16_t(current_ - 1));
        break;
      case EngineAction::Down:
      case EngineAction::Tab:
        if (current_ + 1 < count_) Focus(uint16_t(current_ + 1));
        break;
      case EngineAction::Escape: return EntryOutcome::Cancelled;
      case EngineAction::Home: Focus(0); break;
      case EngineAction::End: Focus(uint16_t(count_ - 1)); break;
      case EngineAction::Enter:
        if (current_ + 1 >= count_) return EntryOutcome::Done;
        Focus(uint16_t(current_ + 1));
        break;
      default: OfferKey(action); continue;
    }
    ShowCursor(*entries_[current_].edit);
  }
}

Result<void> TextEntryDialog::CopyResults() {
  for (uint16_t i = 0; i < count_; ++i) {
    efi::Char16* buffer = fields_[i].result;
    if (buffer == nullptr) return Fail(status::kInvalidParameter);
    const std::u16string& text = entries_[i].edit->Text();
    const size_t length = std::min<size_t>(text.size(), fields_[i].maximumLength);
    std::copy_n(text.data(), length, buffer);
    buffer[length] = 0;
  }
  return Ok();
}

// Lowers the task priority to the application level for the dialog, so that timers (the POST key
// poll, the action source's ticks) run while it waits for keys, and raises it back afterwards.
class ApplicationTplScope {
 public:
  ApplicationTplScope() : caller_(fw::Boot().RaiseTpl(efi::tpl::kHighLevel)) {
    fw::Boot().RestoreTpl(efi::tpl::kApplication);
  }
  ~ApplicationTplScope() {
    if (caller_ > efi::tpl::kApplication) fw::Boot().RaiseTpl(caller_);
  }

 private:
  efi::Tpl caller_;
};

// The console cursor shown for the dialog, and put back as it was.
class CursorScope {
 public:
  CursorScope() : out_(fw::System().conOut) {
    if (out_ != nullptr && out_->mode != nullptr) visible_ = out_->mode->cursorVisible != 0;
  }
  ~CursorScope() {
    if (out_ != nullptr) out_->EnableCursor(out_, visible_);
  }

 private:
  efi::SimpleTextOutputProtocol* out_;
  bool visible_ = false;
};

}  // namespace

efi::Status PostTextEntryRun(efi::HiiHandle handle, efi::StringId title, efi::TextEntryField* fields, uint16_t count,
                             efi::TextEntryValidate validate) {
  if (handle == nullptr) return status::kUnsupported;
  if (fields == nullptr || count == 0) return status::kInvalidParameter;
  const bool outerLoop = ui::EngineTextLoop().sharedAction != nullptr;
  efi::Status result = status::kSuccess;
  {
    ApplicationTplScope priority;
    auto lease = ui::ActionLease::Acquire();
    if (!lease) return lease.status();
    TextEntryDialog dialog(handle, fields, count, validate);
    if (auto built = dialog.Build(title); !built) return built.status();
    ui::OperationReplacement fieldDraw(UiPopupEdit::Ops().draw, TextEntryFieldDraw);
    CursorScope cursor;
    if (efi::SimpleTextOutputProtocol* out = fw::System().conOut; out != nullptr) out->EnableCursor(out, true);
    const EntryOutcome outcome = dialog.Run(**lease);
    if (outcome == EntryOutcome::Cancelled)
      result = status::kAborted;
    else if (auto copied = dialog.CopyResults(); !copied)
      result = copied.status();
  }
  if (outerLoop) {
    ui::EngineTextLoop().redrawRequested = true;
    ui::EngineTextLoop().pageChangeKind = ui::kPageChangeRedraw;
  }
  ScreenFlush();
  return result;
}

}  // namespace vorn::engine
