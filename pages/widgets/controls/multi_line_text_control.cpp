/*
 * Keeps two texts: display_, the formatted value, and edit_, the copy the user types into, cut to
 * maxLength_. SetValue supplies the limits and SetText fills both texts; OnKey and OnClick then
 * change edit_ and caret_ and push them to the label through ShowEdit. Typed text reaches the
 * stored value in OnFocusLost. The limits must be known before SetText, because a maxLength_ of 0
 * leaves no buffer and typed characters are then swallowed.
 */
#include "pages/widgets/controls/multi_line_text_control.h"

#include <algorithm>

#include "core/input/action_map.h"
#include "pages/front/front_links.h"
#include "pages/widgets/controls/control_looks.h"
#include "pages/widgets/controls/control_services.h"
#include "resources/string_tokens.h"
#include "toolkit/text/font_table.h"
#include "toolkit/text/text_layout.h"

namespace vorn::pages {
namespace {

using engine::EngineAction;

constexpr float kDesignTextSize = 20;
constexpr float kLineSpacingAdd = 26;
// A click is placed this far up and left of the pointer (the caret's own offsets in the text).
constexpr int32_t kClickOffsetX = 15;
constexpr int32_t kClickOffsetY = 5;
constexpr char16_t kCarriageReturn = u'\r';
constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kFirstPrintable = u' ';
constexpr Attr kLabelX{333};

void PointerSetMode(TextEntryKind kind) {
  if (Services().pointerSetMode != nullptr) Services().pointerSetMode(kind);
}
void PointerRestoreMode() {
  if (Services().pointerRestoreMode != nullptr) Services().pointerRestoreMode();
}

}  // namespace

CMultiLineTextControl::CMultiLineTextControl(toolkit::CView* parent)
    : CControlBase(parent), label_(new toolkit::CLabel(ContentView())) {
  label_->Release();  // its view keeps it
  label_->fontSize = ScaledY(kDesignTextSize);
  label_->vAlign = toolkit::LabelVAlign::kTop;
  label_->caretShown = true;
  label_->lineSpacingMul = 1.0f;
  label_->lineSpacingAdd = kLineSpacingAdd;
  SetFillColour(0);
}

// ---- Value --------------------------------------------------------------------------------------

void CMultiLineTextControl::SetValueType(ValueType type) {
  CControlBase::SetValueType(type);
  // The limits come from the value record already held, so they are read again after a change of
  // type as well as after a new record.
  DeriveLimits();
}

void CMultiLineTextControl::SetValue(ValueRecord record) {
  CControlBase::SetValue(std::move(record));
  DeriveLimits();
}

void CMultiLineTextControl::DeriveLimits() {
  // A text record sets the lengths and a number record the display mode used for formatting. With
  // any other record the earlier limits stay in force.
  if (const auto* limits = std::get_if<TextLimits>(&Value())) {
    minLength_ = limits->minLength;
    maxLength_ = limits->maxLength;
  } else if (const auto* range = std::get_if<NumberRange>(&Value())) {
    mode_ = range->mode;
  }
}

void CMultiLineTextControl::SetText(NodeValue text) {
  const bool hasValue = !std::holds_alternative<std::monostate>(text);
  std::optional<std::u16string> formatted;
  // Formatting comes before the base call, because that call moves the value away.
  if (hasValue) formatted = Formatter().ValueToText(text, GetValueType(), mode_);
  CControlBase::SetText(std::move(text));
  edit_.clear();
  hasBuffer_ = false;
  if (hasValue) {
    display_ = formatted.value_or(u"");
    hasBuffer_ = maxLength_ != 0;
    // With a maxLength_ of 5, "abcdefg" is shown in full from display_, but only "abcde" can be
    // edited.
    if (hasBuffer_) edit_ = display_.substr(0, maxLength_);
    // The caret may still stand where a longer text had it, so it is pulled back to the end of the
    // new one.
    caret_ = std::min<uint16_t>(caret_, static_cast<uint16_t>(edit_.size()));
    label_->SetText(display_);
  }
  const toolkit::CView& labelView = *label_->View();
  // A label that sizes itself makes the control follow it, with the inset added on both sides: a
  // label 60 high with an inset of 4 gives 68.
  if (labelView.AutoHeight()) View()->SetHeight(labelView.Height() + 2 * InsetY());
  if (labelView.AutoWidth()) View()->SetWidth(labelView.Width() + 2 * InsetX());
}

void CMultiLineTextControl::ShowEdit() {
  // The caret index goes to the label and to its layout before the text is set, so both agree on
  // the position when the text is shown.
  label_->caretIndex = caret_;
  label_->Layout().caretIndex = caret_;
  label_->SetText(edit_);
}

// ---- Keys ---------------------------------------------------------------------------------------

uint32_t CMultiLineTextControl::LinesNeeded() const {
  // The count is made in a layout of its own with the label's font, spacing and word wrap, so
  // measuring leaves the label's layout alone. These settings must match the label's, or the limit
  // would be tested against other line breaks than the ones on screen.
  toolkit::CTextLayout layout;
  gfx::Paint paint;
  paint.antiAlias = true;
  paint.textSize = float(label_->fontSize);
  paint.typeface = toolkit::CFontTable::Instance().Find(label_->fontKey);
  layout.lineSpacingMul = label_->lineSpacingMul;
  layout.lineSpacingAdd = label_->lineSpacingAdd;
  layout.wrapMode = toolkit::WrapMode::kLinesAtWords;
  layout.SetText(edit_, paint);
  // The inset is taken off the width here: a view 400 wide with a textInset of 30 wraps at 370.
  const auto width = float(label_->View()->Width() - label_->textInset);
  layout.rect = {0, 0, width, float(label_->View()->Height())};
  return layout.CountLines() + (!edit_.empty() && edit_.back() == kLineFeed ? 1 : 0);
}

void CMultiLineTextControl::ShowLineLimitWarning() {
  if (FrontLinks().confirmBoxOpen == nullptr) return;
  FrontLinks().confirmBoxOpen(ConfirmRecord{.title = strings::kLineLimitTitle, .text = strings::kLineLimitText},
                              ConfirmKind::LineLimit);
}

// Only an insertion is ever undone: the text goes back to what it was before this character.
bool CMultiLineTextControl::Insert(char16_t character) {
  // The whole text is kept because one character in the middle can rewrap all that follows it. The
  // caller has already checked the length, and caret_ must not be past the end of edit_. In "ac"
  // with the caret at 1, a "b" gives "abc" and caret 2.
  const std::u16string before = edit_;
  edit_.insert(edit_.begin() + caret_, character);
  ++caret_;
  ShowEdit();
  if (LinesNeeded() <= kMaxLines) return true;
  edit_ = before;
  --caret_;
  ShowEdit();
  ShowLineLimitWarning();
  return false;
}

void CMultiLineTextControl::Backspace() {
  // At the start there is nothing to delete, and caret_ - 1 would wrap. In "abc" with the caret at
  // 2 the "b" goes and the caret moves to 1.
  if (caret_ == 0) return;
  edit_.erase(caret_ - 1, 1);
  --caret_;
}

bool CMultiLineTextControl::OnKey(uint32_t action) {
  // This reference keeps the control alive until the method returns, whatever the calls below set
  // off.
  toolkit::RefPtr<CMultiLineTextControl> self(this);
  switch (static_cast<EngineAction>(action)) {
    case EngineAction::Left:
      if (!edit_.empty() && caret_ > 0) --caret_;
      break;
    case EngineAction::Right:
      if (caret_ < edit_.size()) ++caret_;
      break;
    case EngineAction::Up: MoveCaretVertically(true); break;
    case EngineAction::Down: MoveCaretVertically(false); break;
    case EngineAction::Tab: return false;
    case EngineAction::Backspace: Backspace(); break;
    default: {
      const efi::KeyCodeRecord& key = *CurrentKey(false);
      // Keys with a scan code carry no text. They are reported as handled, as is any character
      // typed without a buffer or into a full one, so the page does not act on them.
      if (key.key.scanCode != 0 || !hasBuffer_ || edit_.size() >= maxLength_) return true;
      char16_t character = key.key.unicodeChar;
      // Enter has no case of its own above: it arrives here as a carriage return and is stored as
      // a line feed, the character LinesNeeded looks for.
      if (character == kCarriageReturn) character = kLineFeed;
      // Control characters other than a line break are not text: the page may take the key.
      if (character == 0 || (character < kFirstPrintable && character != kLineFeed)) return false;
      // The result is not needed: a refused character has been dealt with by the warning, so the
      // key counts as handled either way.
      Insert(character);
      return true;
    }
  }
  ShowEdit();
  return true;
}

void CMultiLineTextControl::MoveCaretVertically(bool up) {
  toolkit::CTextLayout& layout = label_->Layout();
  const uint16_t last = layout.LastLine();
  uint16_t line = 0;
  while (line < last && layout.LineAt(line).end < caret_) ++line;
  const toolkit::CTextLayout::Line& at = layout.LineAt(line);
  // The caret's distance from the start of its line is the column to keep on the neighbouring
  // line. The larger of the two indexes is used so that the measured span cannot run backwards.
  const float x = layout.Text().empty() ? 0 : float(layout.MeasureWidth(at.start, std::max<size_t>(caret_, at.start)));
  if (up) {
    // On the first line Up leaves the caret alone, as Down does on the last.
    if (line == 0) return;
    caret_ = static_cast<uint16_t>(layout.IndexAtX(toolkit::IndexKind::kAtPosition, line - 1, x));
  } else {
    if (line >= last) return;
    caret_ = static_cast<uint16_t>(layout.IndexAtX(toolkit::IndexKind::kBeforePosition, line + 1, x));
  }
  // The layout may still hold the longer display_ text, so an index found in it can lie past the
  // end of edit_.
  caret_ = std::min<uint16_t>(caret_, static_cast<uint16_t>(edit_.size()));
  layout.caretIndex = caret_;
}

// ---- Pointer and focus --------------------------------------------------------------------------

void CMultiLineTextControl::OnClick(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this)) return;
  toolkit::CTextLayout& layout = label_->Layout();
  // The end of the text is the answer when no line matches, as for a click below the last line.
  caret_ = static_cast<uint16_t>(edit_.size());
  if (!layout.Text().empty()) {
    for (uint16_t line = 0; line <= layout.LastLine(); ++line) {
      // The first line whose y is not above the adjusted pointer wins. With lines at 20, 46 and
      // 72, a click at 50 is taken as 45 and lands on the second.
      if (layout.LineAt(line).y < float(event.y - kClickOffsetY)) continue;
      caret_ = static_cast<uint16_t>(layout.CaretIndexAtX(line, float(event.x - kClickOffsetX)));
      break;
    }
  }
  caret_ = std::min<uint16_t>(caret_, static_cast<uint16_t>(edit_.size()));
  ShowEdit();
  PointerSetMode(TextEntryKind::Text);
  ApplyStateColours();
}

void CMultiLineTextControl::OnReleaseOutside(const toolkit::PointerEvent&) {
  if (IgnoresPointer(*this)) return;
  // A press on the keyboard panel is part of typing, so the text mode stays on.
  if (Services().keyboardPanelPressed != nullptr && Services().keyboardPanelPressed()) return;
  PointerRestoreMode();
}

void CMultiLineTextControl::OnFocusGained() {
  CControlBase::OnFocusGained();
  label_->caretShown = true;
  ApplyStateColours();
}

// An emptied text is not written back: the value stays as it was.
void CMultiLineTextControl::OnFocusLost() {
  toolkit::RefPtr<CMultiLineTextControl> self(this);
  CControlBase::OnFocusLost();
  // The base method is called by name because the override here would format the value again and
  // refill edit_.
  if (!edit_.empty()) CControlBase::SetText(NodeValue(edit_));
  label_->caretShown = false;
  label_->SetText(edit_.empty() ? display_ : edit_);
  // The view is tested again because the steps above may have cost the control its view.
  if (View() != nullptr) ApplyStateColours();
  PointerRestoreMode();
}

void CMultiLineTextControl::OnHover(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this) || Hovered()) return;
  CControlBase::OnHover(event);
  ApplyStateColours();
}

void CMultiLineTextControl::OnLeave(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this)) return;
  CControlBase::OnLeave(event);
  ApplyStateColours();
}

// ---- Geometry and looks -------------------------------------------------------------------------

void CMultiLineTextControl::OnWidthChanged() { FitLabelWidth(*label_->View()); }

void CMultiLineTextControl::OnHeightChanged() { FitLabelHeight(*label_->View()); }

void CMultiLineTextControl::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  int32_t inset = 0;
  for (const AttributeRecord& record : list) {
    if (record.id == Attr::LabelAlign) label_->vAlign = toolkit::LabelVAlign{record.U8()};
    if (record.id == kLabelX) label_->View()->SetX(record.I32());
    // The label's x and the margin add up: 10 and 5 give an inset of 15 and a textInset of 30, the
    // amount LinesNeeded takes off the width.
    if (record.id == kLabelX || record.id == Attr::MarginX) inset += record.I32();
  }
  label_->textInset = 2 * inset;
  if (FontFile()) label_->fontKey = &*FontFile();
  if (FontSize() != 0) label_->fontSize = int32_t(FontSize());
  if (TextColour(Look::Normal) != 0) label_->View()->SetForegroundColor(TextColour(Look::Normal));
  // Without a background from the page, the view's present colour is stored as the normal one, so
  // that ApplyStateColours can return to it after the focus colour.
  if (BackgroundColour(Look::Normal) == 0) SetBackgroundColour(Look::Normal, View()->BackgroundColor());
}

void CMultiLineTextControl::SetState(ItemState state) {
  CControlBase::SetState(state);
  // A hidden control is not recoloured; its colours are applied when it gets another state.
  if (state != ItemState::Hidden) ApplyStateColours();
}

void CMultiLineTextControl::ApplyStateColours() {
  Look look = Look::Normal;
  if (GetState() == ItemState::Disabled) {
    look = Look::Disabled;
  } else if (Focused()) {
    look = Look::Focused;
  }
  toolkit::CView& view = *View();
  const uint32_t background = BackgroundColour(look);
  // For the other looks a background of 0 means none was given and the present one stays; the
  // normal background is applied even when it is 0.
  if (look == Look::Normal || background != 0) view.SetBackgroundColor(background);
  const uint32_t text = TextColour(look);
  toolkit::CView& labelView = *label_->View();
  if (text != 0 && text != labelView.ForegroundColor()) labelView.SetForegroundColor(text);
}

}  // namespace vorn::pages
