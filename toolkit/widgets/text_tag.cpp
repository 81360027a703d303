#include "toolkit/widgets/text_tag.h"

#include <algorithm>

#include "toolkit/compositor/window_manager.h"
#include "toolkit/text/font_table.h"

namespace vorn::toolkit {

const ClassIdentity CTextTag::kIdentity{u"CTextTag"};

CTextTag::CTextTag(CView* parent) {
  SetClassIdentity(&kIdentity);
  CView* view = new CView(parent);
  view->SetController(this);
  if (parent != nullptr) {
    parent->NotifyChildAdded(view);
  } else {
    view->Release();
  }
  view->SetHasContent(true);
  view->SetAutoHeight(true);

  auto* label = new CLabel(view);
  label_ = label;
  label->Release();  // the label's view holds it
  label->fontSize = int32_t(CFontTable::Instance().Scale() * kBaseFontSize);
  CView* labelView = label->View();
  labelView->SetRenderDirty();
  labelView->SetForegroundColor(kTextColor);
  labelView->SetAutoHeight(true);
  labelView->SetWidth(kLabelWidth);
  label->vAlign = LabelVAlign::kCentre;
  labelView->SetRenderDirty();

  view->SetWidth(kInitialSize);
  view->SetHeight(kInitialSize);
  view->SetBackgroundColor(kBoxColor);
  view->SetVisible(false);
}

namespace {

int32_t WidestLine(const CLabel& label, std::u16string_view text) {
  int32_t widest = 0;
  while (true) {
    const size_t end = text.find(u'\n');
    widest = std::max(widest, label.LineWidth(text.substr(0, end)));
    if (end == std::u16string_view::npos) return widest;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

void CTextTag::SetText(std::u16string_view text) {
  CLabel* label = label_.get();
  CView* view = View();
  if (label == nullptr || view == nullptr) return;
  CView* labelView = label->View();
  const bool changed = text != text_ || text_.empty();
  text_.assign(text);
  // The label wraps at its width: give it the widest line first, so that only the text's own line
  // breaks start new lines and its automatic height counts them. Done for the same text too, since
  // a caller may have sized the tag in between.
  labelView->SetWidth(WidestLine(*label, text_) + kWidthSlack);
  label->SetText(text_);
  view->SetWidth(labelView->Width() + 2 * kInset);
  view->SetHeight(labelView->Height() + 2 * kInset);
  if (changed) CWindowManager::Instance().InvalidateView(*labelView);
}

void CTextTag::OnXChanged() {
  if (CLabel* label = label_.get()) label->View()->SetX(kInset);
}

void CTextTag::OnYChanged() {
  if (CLabel* label = label_.get()) label->View()->SetY(kInset);
}

void CTextTag::OnWidthChanged() {
  CLabel* label = label_.get();
  if (label != nullptr && View() != nullptr) label->View()->SetWidth(View()->Width() - 2 * kInset);
}

}  // namespace vorn::toolkit
