/*
 * Places the visible rows at increasing Y, then walks them again for the topmost and lowest edges
 * that make up the extent. The row count follows additions and removals, and changes only after
 * the base class has laid out.
 */
#include "pages/widgets/layout/tree_layout.h"

#include <algorithm>

#include "toolkit/view/view.h"

namespace vorn::pages {

void CTreeLayout::ChildAdded(toolkit::CView& view, toolkit::CView& child) {
  CLayoutHelper::ChildAdded(view, child);
  ++childCount_;
}

void CTreeLayout::ChildRemoved(toolkit::CView& view, toolkit::CView& child) {
  CLayoutHelper::ChildRemoved(view, child);
  --childCount_;
}

void CTreeLayout::Layout(toolkit::CView& view) {
  int32_t y = marginY_;
  for (toolkit::CView* child = view.FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (!child->Visible()) continue;
    child->SetX(marginX_ + kIndent);
    child->SetY(y);
    y += child->Height() + gapY_;
  }
  // A hidden first row counts its top as 0.
  const toolkit::CView* first = view.FirstChild();
  // With margin 10, a hidden first row and a row 30 high after it, top is 0 and bottom 40, so the
  // extent is 60.
  int32_t top = first != nullptr && first->Visible() ? first->Y() : 0;
  int32_t bottom = 0;
  for (const toolkit::CView* child = first; child != nullptr; child = child->NextSibling()) {
    if (!child->Visible()) continue;
    top = std::min(top, child->Y());
    bottom = std::max(bottom, child->Y() + child->Height());
  }
  SetExtent(ContentExtent(top, bottom, marginY_));
}

}  // namespace vorn::pages
