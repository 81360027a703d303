#include "pages/widgets/controls/text_control.h"

#include "pages/widgets/controls/control_looks.h"

namespace vorn::pages {
namespace {

constexpr float kDesignFontSize = 20;
constexpr int32_t kLabelWidth = 300;
constexpr uint32_t kTextColour = 0xFF404040;

}  // namespace

CTextControl::CTextControl(toolkit::CView* parent) : CControlBase(parent), label_(new toolkit::CLabel(ContentView())) {
  label_->Release();  // the label's view keeps it
  label_->fontSize = ScaledY(kDesignFontSize);
  label_->vAlign = toolkit::LabelVAlign::kTop;
  LabelView().SetAutoHeight(true);
  LabelView().SetWidth(kLabelWidth);
  LabelView().SetForegroundColor(kTextColour);
}

void CTextControl::SetText(NodeValue value) {
  const bool hasValue = !std::holds_alternative<std::monostate>(value);
  std::optional<std::u16string> formatted;
  if (hasValue) formatted = Formatter().ValueToText(value, GetValueType(), DisplayMode::SignedDecimal);
  CControlBase::SetText(std::move(value));
  if (formatted) {
    display_ = std::move(*formatted);
    if (!display_.empty()) {
      if (fixedHeight_ != 0) {
        if (!LabelView().AutoHeight()) LabelView().SetHeight(fixedHeight_);
        View()->SetHeight(fixedHeight_);
      }
      // The label keeps a copy: the control may replace its own text at any time.
      label_->SetText(display_);
    }
  }
  SizeToLabel();
}

void CTextControl::SizeToLabel() {
  toolkit::CView& view = *View();
  const bool empty = display_.empty();
  if (LabelView().AutoHeight()) {
    const int32_t labelHeight = LabelView().Height();
    if (empty) {
      view.SetHeight(0);
    } else {
      view.SetHeight(labelHeight > fixedHeight_ ? labelHeight + 2 * InsetY() : fixedHeight_);
    }
  }
  if (LabelView().AutoWidth()) view.SetWidth(empty ? 0 : LabelView().Width() + 2 * InsetX());
}

void CTextControl::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  for (const AttributeRecord& record : list) {
    if (record.id == Attr::LabelAlign) {
      label_->hAlign = static_cast<toolkit::LabelHAlign>(record.U8());
      LabelView().SetRenderDirty();
    } else if (record.id == kLabelVerticalAlign) {
      label_->vAlign = static_cast<toolkit::LabelVAlign>(record.U8());
      LabelView().SetRenderDirty();
    } else if (record.id == kFixedHeight) {
      fixedHeight_ = record.U16();
    }
  }
  if (FontSize() > 0) {
    label_->fontSize = static_cast<int32_t>(FontSize());
    LabelView().SetRenderDirty();
  }
  if (FontFile()) label_->fontKey = &*FontFile();
  if (BackgroundColour(Look::Normal) != 0) {
    LabelView().SetBackgroundColor(BackgroundColour(Look::Normal));
  } else {
    SetBackgroundColour(Look::Normal, View()->BackgroundColor());
  }
  LabelView().SetAutoHeight(View()->AutoHeight());
  LabelView().SetAutoWidth(View()->AutoWidth());
  if (!LabelView().AutoHeight()) fixedHeight_ = static_cast<uint16_t>(View()->Height());
}

void CTextControl::ApplyStateColours() {
  const Look look = ChooseLook(GetState(), Hovered(), Focused());
  const uint32_t text = TextColour(look);
  if (text != 0 && text != LabelView().ForegroundColor()) LabelView().SetForegroundColor(text);
  const uint32_t background = BackgroundColour(look);
  // The normal background applies even when it is none: it takes away a focus or hover colour.
  if (background != View()->BackgroundColor() && (background != 0 || look == Look::Normal)) {
    View()->SetBackgroundColor(background);
  }
}

void CTextControl::OnClick(const toolkit::PointerEvent&) {
  if (IgnoresPointer(*this)) return;
  ApplyStateColours();
  Report(PageEvent::Of(EventCode::TextClick));
}

void CTextControl::OnHover(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this) || Hovered()) return;
  CControlBase::OnHover(event);
  ApplyStateColours();
}

void CTextControl::OnLeave(const toolkit::PointerEvent& event) {
  if (IgnoresPointer(*this)) return;
  CControlBase::OnLeave(event);
  ApplyStateColours();
}

void CTextControl::OnFocusGained() {
  CControlBase::OnFocusGained();
  ApplyStateColours();
}

void CTextControl::OnFocusLost() {
  CControlBase::OnFocusLost();
  ApplyStateColours();
}

void CTextControl::SetState(ItemState state) {
  CControlBase::SetState(state);
  View()->SetVisible(state != ItemState::Hidden);
  if (state != ItemState::Hidden) ApplyStateColours();
}

void CTextControl::OnWidthChanged() { FitLabelWidth(LabelView()); }

void CTextControl::OnHeightChanged() { FitLabelHeight(LabelView()); }

toolkit::CView* CTextControl::GetContentView() { return &LabelView(); }

}  // namespace vorn::pages
