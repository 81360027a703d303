#include "toolkit/widgets/text_tag.h"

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

void CTextTag::SetText(std::u16string_view text) {
  CLabel* label = label_.get();
  CView* view = View();
  if (label == nullptr || view == nullptr || (text == text_ && !text_.empty())) return;
  text_.assign(text);
  label->SetText(text_);
  CView* labelView = label->View();
  view->SetWidth(labelView->Width() + 2 * kInset);
  view->SetHeight(labelView->Height() + 2 * kInset);
  CWindowManager::Instance().InvalidateView(*labelView);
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
