/*
 * Shows progress as a coloured child view whose width follows the value. SetText hands its value
 * to SetProgress with a maximum of 0, and ProgressFillWidth turns it into pixels. The bar's colour
 * is set from several methods, and the last one to run wins.
 */
#include "pages/widgets/controls/progress_bar_control.h"

namespace vorn::pages {
namespace {

constexpr uint32_t kBackground = 0xFFFFFFFF;
constexpr int32_t kBarInset = 1;
constexpr int32_t kInitialBarWidth = 2;

}  // namespace

CProgressBarControl::CProgressBarControl(toolkit::CView* parent)
    : CControlBase(parent), bar_(new toolkit::CView(ContentView())) {
  View()->SetBackgroundColor(kBackground);
  bar_->SetX(kBarInset);
  bar_->SetY(kBarInset);
  bar_->SetWidth(kInitialBarWidth);
  bar_->SetVisible(true);
}

void CProgressBarControl::SetProgress(NodeValue value, uint32_t maximum) {
  const uint64_t* bits = std::get_if<uint64_t>(&value);
  // The number is copied out before value is moved from; after the move, bits is only compared
  // with null.
  const uint32_t progress = bits != nullptr ? static_cast<uint32_t>(*bits) : 0;
  CControlBase::SetText(std::move(value));
  if (bits == nullptr) return;  // no value leaves the bar as it was
  bar_->SetVisible(true);
  // With a control 202 wide, a value of 1 and a maximum of 3, the share is 33 percent and the bar
  // 200 * 33 / 100 = 66 pixels.
  bar_->SetWidth(static_cast<int32_t>(ProgressFillWidth(static_cast<uint32_t>(View()->Width()), progress, maximum)));
  bar_->SetBackgroundColor(kBarColour);
}

void CProgressBarControl::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  if (BackgroundColour(Look::Normal) != 0) bar_->SetBackgroundColor(BackgroundColour(Look::Normal));
}

void CProgressBarControl::SetState(ItemState state) {
  CControlBase::SetState(state);
  if (state == ItemState::Disabled && BackgroundColour(Look::Disabled) != 0) {
    bar_->SetBackgroundColor(BackgroundColour(Look::Disabled));
  }
}

void CProgressBarControl::OnWidthChanged() {
  ContentView()->SetWidth(View()->Width() - 2 * InsetX());
  bar_->SetWidth(ContentView()->Width() - kBarInset);
}

void CProgressBarControl::OnHeightChanged() {
  ContentView()->SetHeight(View()->Height() - 2 * InsetY());
  // Leaves one pixel free above and below the bar.
  bar_->SetHeight(ContentView()->Height() - 2 * kBarInset);
}

}  // namespace vorn::pages
