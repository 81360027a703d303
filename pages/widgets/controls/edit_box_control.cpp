#include "pages/widgets/controls/edit_box_control.h"

#include <algorithm>

#include "core/input/action_map.h"
#include "pages/tree/page_walks.h"
#include "pages/widgets/controls/control_looks.h"
#include "pages/widgets/controls/control_services.h"
#include "pages/widgets/controls/number_entry.h"
#include "resources/string_tokens.h"

namespace vorn::pages {
namespace {

using engine::EngineAction;

constexpr float kDesignFontSize = 20;
constexpr uint32_t kFill = 0x33FFFFFF;
// A character the password callback gives back to say that the key is dropped.
constexpr char16_t kDroppedCharacter = 0x2000;
constexpr char16_t kFirstPrintable = u' ';
// Input-state bits while "+" or "-" commits a number (the setup services' GetInputState).
constexpr uint32_t kStepUpInput = 1;
constexpr uint32_t kStepDownInput = 2;

bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexLetter(char16_t c) { return (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
char16_t UpperCase(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

void PointerSetMode(TextEntryKind kind) {
  if (Services().pointerSetMode != nullptr) Services().pointerSetMode(kind);
}
void PointerRestoreMode() {
  if (Services().pointerRestoreMode != nullptr) Services().pointerRestoreMode();
}

}  // namespace

CEditBoxControl::CEditBoxControl(toolkit::CView* parent)
    : CControlBase(parent), label_(new toolkit::CLabel(ContentView())) {
  label_->Release();  // its view keeps it
  label_->fontSize = ScaledY(kDesignFontSize);
  label_->vAlign = toolkit::LabelVAlign::kTop;
  CWidget::SetOutlineColour(OutlineColour(Look::Normal));
  SetFillColour(kFill);
  View()->SetDrawBorder(true);
  View()->SetDrawBackground(true);
  View()->SetDrawShadow(true);
}

bool CEditBoxControl::IsNumber() const { return IsNumericType(GetValueType()); }

// ---- Limits and values ------------------------------------------------------------------------

void CEditBoxControl::SetValueType(ValueType type) {
  CControlBase::SetValueType(type);
  DeriveLimits();
}

// The page walks may hand over the record after the type: the limits follow it as well.
void CEditBoxControl::SetValue(ValueRecord record) {
  CControlBase::SetValue(std::move(record));
  DeriveLimits();
}

void CEditBoxControl::DeriveLimits() {
  const ValueType type = GetValueType();
  if (std::holds_alternative<std::monostate>(Value())) return;
  if (IsNumber()) {
    const NumberRange* range = Range();
    if (range == nullptr) return;
    mode_ = range->mode;
    if (mode_ == DisplayMode::UnsignedDecimal) {
      minLength_ = DecimalDigits(range->minimum);
      maxLength_ = DecimalDigits(range->maximum);
    } else if (mode_ == DisplayMode::SignedDecimal || mode_ == DisplayMode::Hexadecimal) {
      const uint16_t low = Formatter().ValueTextLength(range->minimum, mode_, type);
      const uint16_t high = Formatter().ValueTextLength(range->maximum, mode_, type);
      // A negative minimum is longer than most numbers of its range (-128 against 5): its length
      // is no shortest entry, and the longest entry is whichever end is longer.
      const bool negativeMinimum = IsSignedType(type) && range->SignedMinimum() < 0;
      minLength_ = negativeMinimum ? 1 : low;
      maxLength_ = std::max(low, high);
    }
    return;
  }
  if (type == ValueType::Text || type == ValueType::Password) {
    if (const auto* limits = std::get_if<TextLimits>(&Value())) {
      minLength_ = limits->minLength;
      maxLength_ = limits->maxLength;
    }
    return;
  }
  minLength_ = 0;
  maxLength_ = 0;
}

void CEditBoxControl::SetText(NodeValue value) {
  const bool hasValue = !std::holds_alternative<std::monostate>(value);
  std::optional<std::u16string> formatted;
  if (hasValue) formatted = Formatter().ValueToText(value, GetValueType(), mode_);
  CControlBase::SetText(std::move(value));
  edit_.clear();
  hasBuffer_ = false;
  if (hasValue) {
    if (formatted) display_ = std::move(*formatted);
    hasBuffer_ = maxLength_ != 0;
    RestoreFromDisplay();
    if (IsPassword()) {
      ShowEditBuffer();
    } else {
      label_->SetText(display_);
    }
  }
  toolkit::CView& labelView = *label_->View();
  if (labelView.AutoHeight()) View()->SetHeight(labelView.Height() + 2 * InsetY());
  if (labelView.AutoWidth()) View()->SetWidth(labelView.Width() + 2 * InsetX());
}

void CEditBoxControl::RestoreFromDisplay() {
  if (!hasBuffer_) return;
  edit_ = display_.substr(0, maxLength_);
}

void CEditBoxControl::ShowEditBuffer() {
  if (IsPassword()) {
    label_->SetText(std::u16string(edit_.size(), kMaskCharacter));
  } else {
    label_->SetText(edit_);
  }
}

// ---- Typing -----------------------------------------------------------------------------------

void CEditBoxControl::ReportEditStarted() { Report(PageEvent::Of(EventCode::EditStarted)); }

std::optional<char16_t> CEditBoxControl::OfferCharacter(uint32_t action, char16_t character) {
  PageEvent event{.code = action, .character = character};
  Report(event);
  if (event.character == 0 || event.character == kDroppedCharacter) return std::nullopt;
  return event.character;
}

bool CEditBoxControl::TypeCharacter(uint32_t action, char16_t character) {
  // Control characters (a Tab with Shift held among them) are never typed.
  if (character < kFirstPrintable) return false;
  ReportEditStarted();
  if (directEntry_ && !modified_) edit_.clear();
  modified_ = true;
  if (IsPassword()) {
    const auto offered = OfferCharacter(action, character);
    if (!offered) return false;
    character = *offered;
  }
  if (!hasBuffer_) return true;  // used, but there is nowhere to store it
  if (IsText() || IsPassword()) {
    edit_.push_back(character);
  } else if (IsNumber()) {
    if (IsDecimalDigit(character)) {
      edit_.push_back(character);
    } else if (mode_ == DisplayMode::Hexadecimal && IsHexLetter(character)) {
      edit_.push_back(UpperCase(character));
    }
  }
  return true;
}

bool CEditBoxControl::TypeSpace() {
  if (!hasBuffer_ || Full()) return false;
  if (IsText()) {
    modified_ = true;
    edit_.push_back(u' ');
    return true;
  }
  // A space is a character of a password like any other: POST accepts it.
  if (IsPassword()) return TypeCharacter(Code(EngineAction::Space), u' ');
  return false;
}

bool CEditBoxControl::Backspace() {
  if (edit_.empty()) return false;
  if (!modified_) ReportEditStarted();
  const char16_t removed = edit_.back();
  edit_.pop_back();
  modified_ = true;
  if (IsPassword()) OfferCharacter(Code(EngineAction::Backspace), removed);
  return true;
}

bool CEditBoxControl::StepKey(uint32_t action) {
  const bool up = action == Code(EngineAction::Plus);
  if (IsPassword()) {
    if (LastScanCode() == 0 && hasBuffer_ && !Full()) {
      if (const auto offered = OfferCharacter(action, LastUnicodeChar())) edit_.push_back(*offered);
    }
    return true;
  }
  const NumberRange* range = Range();
  if (IsNumber() && range != nullptr) {
    // A negative number starts with the minus key in an empty box. A row with direct entry that
    // still shows its value steps it, as every "-" there does; digits typed next replace it.
    if (!up && edit_.empty() && IsSignedType(GetValueType()) && range->SignedMinimum() < 0 && hasBuffer_) {
      ReportEditStarted();
      edit_ = u"-";
      modified_ = true;
      return true;
    }
    if (display_.empty()) return false;
    ReportEditStarted();
    const auto parsed = Formatter().TextToValue(display_, GetValueType(), mode_);
    const uint64_t* bits = parsed ? std::get_if<uint64_t>(&*parsed) : nullptr;
    if (bits == nullptr) return false;
    const uint64_t stepped =
        StepNumericValue(*range, *bits, GetValueType(), up ? StepDirection::Up : StepDirection::Down);
    if (const auto text = Formatter().NumericToText(stepped, GetValueType(), mode_);
        text && text->size() <= maxLength_) {
      display_ = *text;
      edit_ = *text;
      label_->SetText(display_);
    }
    if (directEntry_) CommitStep(up);
    return false;  // the containers see the step too
  }
  // Any other value: in a text "+" and "-" are characters like any other (host names, domains
  // and file names have hyphens), typed whether or not the row commits on its own.
  if (IsText()) return TypeCharacterKey(action);
  return false;
}

// ---- Committing -------------------------------------------------------------------------------

// A driver callback that this commit runs can ask which of the two keys caused it.
void CEditBoxControl::CommitStep(bool up) {
  uint32_t* input = Services().inputState;
  const uint32_t bit = up ? kStepUpInput : kStepDownInput;
  if (input != nullptr) *input |= bit;
  Enter();  // may end this control; only the shared word is touched after it
  if (input != nullptr) *input &= ~bit;
}

bool CEditBoxControl::Enter() {
  if (!hasBuffer_) return false;
  toolkit::RefPtr<CEditBoxControl> self(this);  // a report or the message box may drop the page
  bool used = true;
  if (IsPassword()) {
    used = false;
    for (toolkit::CView* view = View()->Parent(); view != nullptr; view = view->Parent()) {
      toolkit::RefPtr<toolkit::CViewController> controller(view->Controller());
      if (controller && controller->OnKey(Code(EngineAction::Down))) {
        used = true;
        break;
      }
    }
    const ItemDescriptor* descriptor = GetDescriptor();
    if (descriptor != nullptr && descriptor->subKind == kReportingPasswordField) {
      PageEvent event = PageEvent::Of(EventCode::Activate);
      event.value = std::u16string_view(edit_);
      Report(event);
    }
  } else if (IsText()) {
    if (edit_.size() >= minLength_ && edit_.size() <= maxLength_) {
      PageEvent event = PageEvent::Of(EventCode::Activate);
      event.value = std::u16string_view(edit_);
      Report(event);
    } else {
      RestoreFromDisplay();
    }
  } else if (IsNumber()) {
    EnterNumber();
  }
  EndTextEntry();
  modified_ = false;
  if (View() != nullptr) ShowEditBuffer();
  return used;
}

bool CEditBoxControl::EnterNumber() {
  const NumberRange* range = Range();
  const auto parsed = Formatter().TextToValue(edit_, GetValueType(), mode_);
  const uint64_t* bits = parsed ? std::get_if<uint64_t>(&*parsed) : nullptr;
  if (range != nullptr && bits != nullptr && edit_.size() >= minLength_ &&
      IsValueInRange(*range, *bits, GetValueType())) {
    if (const auto aligned = AlignToStep(*range, *bits, GetValueType())) {
      if (const auto text = Formatter().NumericToText(*aligned, GetValueType(), mode_);
          text && text->size() <= maxLength_) {
        display_ = *text;
        edit_ = *text;
      }
    }
    modified_ = false;
    CommitNumber();
    return true;
  }
  modified_ = false;
  if (Services().messageBox != nullptr) Services().messageBox(strings::kErrorTitle, strings::kInvalidInputRange);
  if (View() == nullptr) return false;
  PageItemShow(GuiShownPage(), GetDescriptor());
  RestoreFromDisplay();
  return false;
}

void CEditBoxControl::CommitNumber() {
  const auto parsed = Formatter().TextToValue(edit_, GetValueType(), mode_);
  const uint64_t* bits = parsed ? std::get_if<uint64_t>(&*parsed) : nullptr;
  if (bits == nullptr || !CanReport() || !View()->Focusable()) return;
  PageEvent event = PageEvent::Of(EventCode::Activate);
  event.value = *bits;
  display_ = edit_;
  Report(event);
}

void CEditBoxControl::EndTextEntry() { PointerRestoreMode(); }

void CEditBoxControl::CommitIfModified() {
  if (directEntry_ && modified_) {
    OnKey(Code(EngineAction::Enter));
    modified_ = false;
  }
}

// ---- Keys -------------------------------------------------------------------------------------

bool CEditBoxControl::OnKey(uint32_t action) {
  bool used = false;
  switch (static_cast<EngineAction>(action)) {
    case EngineAction::Left:
    case EngineAction::Right:
    case EngineAction::Up:
    case EngineAction::Down:
    case EngineAction::Tab:
    case EngineAction::ShiftTab: return CControlBase::OnKey(action);
    case EngineAction::Space: used = TypeSpace(); break;
    case EngineAction::Backspace: used = Backspace(); break;
    case EngineAction::Plus:
    case EngineAction::Minus: used = StepKey(action); break;
    case EngineAction::Enter: return Enter();
    default: return TypeCharacterKey(action);
  }
  if (used) ShowEditBuffer();
  return used;
}

// The key's character, typed; a key with a scan code, or one that a full box cannot take, goes to
// the base.
bool CEditBoxControl::TypeCharacterKey(uint32_t action) {
  const bool replacing = directEntry_ && !modified_;
  if (LastScanCode() != 0 || (hasBuffer_ && Full() && !replacing)) return CControlBase::OnKey(action);
  const char16_t character = LastUnicodeChar();
  if (character == 0) return false;
  const bool used = TypeCharacter(action, character);
  if (used) ShowEditBuffer();
  return used;
}

// ---- Pointer and focus ------------------------------------------------------------------------

void CEditBoxControl::OnClick(const toolkit::PointerEvent&) {
  if (IgnoresPointer(*this)) return;
  TextEntryKind kind = TextEntryKind::None;
  if (IsText() || IsPassword()) {
    kind = TextEntryKind::Text;
  } else if (IsNumber()) {
    kind = mode_ == DisplayMode::Hexadecimal ? TextEntryKind::Hexadecimal : TextEntryKind::Decimal;
  }
  PointerSetMode(kind);
  ApplyStateColours();
}

void CEditBoxControl::OnReleaseOutside(const toolkit::PointerEvent&) {
  if (IgnoresPointer(*this)) return;
  const bool keyboardPressed = Services().keyboardPanelPressed != nullptr && Services().keyboardPanelPressed();
  if (!keyboardPressed) PointerRestoreMode();
  toolkit::RefPtr<CEditBoxControl> self(this);
  CommitIfModified();
  if (View() != nullptr) ApplyStateColours();
}

void CEditBoxControl::OnFocusGained() {
  CControlBase::OnFocusGained();
  ApplyStateColours();
}

void CEditBoxControl::OnFocusLost() {
  toolkit::RefPtr<CEditBoxControl> self(this);
  CControlBase::OnFocusLost();
  if (hasBuffer_ && edit_.empty() && !display_.empty()) {
    RestoreFromDisplay();
    ShowEditBuffer();
  }
  CommitIfModified();
  if (View() != nullptr) ApplyStateColours();
  PointerRestoreMode();
}

void CEditBoxControl::OnHover(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this) || Hovered()) return;
  CControlBase::OnHover(event);
  ApplyStateColours();
}

void CEditBoxControl::OnLeave(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this)) return;
  CControlBase::OnLeave(event);
  ApplyStateColours();
}

void CEditBoxControl::OnWidthChanged() { FitLabelWidth(*label_->View()); }

void CEditBoxControl::OnHeightChanged() { FitLabelHeight(*label_->View()); }

// ---- Attributes and looks ---------------------------------------------------------------------

void CEditBoxControl::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  toolkit::CView& labelView = *label_->View();
  for (const AttributeRecord& record : list) {
    if (record.id == Attr::LabelAlign) {
      label_->vAlign = static_cast<toolkit::LabelVAlign>(record.U8());
      labelView.SetRenderDirty();
    } else if (record.id == kEditLabelX) {
      labelView.SetX(record.I32());
    } else if (record.id == kDirectEntry) {
      directEntry_ = true;
    }
  }
  if (FontFile()) label_->fontKey = &*FontFile();
  if (FontSize() != 0) label_->fontSize = static_cast<int32_t>(FontSize());
  if (TextColour(Look::Normal) != 0) labelView.SetForegroundColor(TextColour(Look::Normal));
  if (BackgroundColour(Look::Normal) == 0) SetBackgroundColour(Look::Normal, View()->BackgroundColor());
}

void CEditBoxControl::SetState(ItemState state) {
  CControlBase::SetState(state);
  if (state != ItemState::Hidden) ApplyStateColours();
}

void CEditBoxControl::ApplyStateColours() {
  const Look look = ChooseLook(GetState(), Hovered(), Focused());
  toolkit::CView& view = *View();
  // The hover-focused look takes the hover colours of the view and the text.
  const Look colours = look == Look::HoverFocused ? Look::Hover : look;
  const uint32_t background = BackgroundColour(colours);
  if (look == Look::Normal || background != 0) view.SetBackgroundColor(background);
  if (const uint32_t text = TextColour(colours); text != 0) label_->View()->SetForegroundColor(text);
  const uint32_t fill = StateFillColour(look);
  const uint32_t border = OutlineColour(look);
  if (fill != FillColour() || border != CWidget::OutlineColour()) {
    SetFillColour(fill);
    CWidget::SetOutlineColour(border);
    view.SetRenderDirty();
  }
}

}  // namespace vorn::pages
