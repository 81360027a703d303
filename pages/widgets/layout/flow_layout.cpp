/*
 * Wraps the visible children into rows, each row as tall as its tallest child.
 */
#include "pages/widgets/layout/flow_layout.h"

#include <algorithm>

#include "toolkit/view/view.h"

namespace vorn::pages {

void CFlowLayout::OnChildPrepared(toolkit::CView& child) { child.SetId(0); }

void CFlowLayout::Layout(toolkit::CView& view) {
  int32_t x = marginX_;
  int32_t y = marginY_;
  int32_t rowHeight = 0;
  for (toolkit::CView* child = view.FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (!child->Visible()) continue;
    // The gap after the child must fit too: from x 0 in a view 100 wide with gap 10, a width of 90
    // stays and 91 wraps.
    if (view.Width() < x + child->Width() + gapX_) {
      x = marginX_;
      y += rowHeight + gapY_;
      rowHeight = 0;
    }
    child->SetX(x);
    child->SetY(y);
    rowHeight = std::max(rowHeight, child->Height());
    x += child->Width() + gapX_;
  }
}

}  // namespace vorn::pages
