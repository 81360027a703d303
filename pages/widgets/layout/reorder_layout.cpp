/*
 * Stacks the visible children along one axis, then measures the stack from the first and last
 * child and stores the length for that axis only. MovementOn allows dragging along the same axis.
 */
#include "pages/widgets/layout/reorder_layout.h"

#include "toolkit/view/view.h"

namespace vorn::pages {

CDragLayout::Movement CReorderLayout::MovementOn(Axis axis) const {
  return (axis == Axis::Y) == vertical_ ? Movement::Exchanges : Movement::Held;
}

void CReorderLayout::Layout(toolkit::CView& view) {
  int32_t position = start_;
  for (toolkit::CView* child = view.FirstChild(); child != nullptr; child = child->NextSibling()) {
    // ExcludeFromLayout is not tested here, because CDragLayout sets it on the children it is
    // given.
    if (!child->Visible()) continue;
    if (vertical_) {
      child->SetY(position);
      position += child->Height() + spacing_;
    } else {
      child->SetX(position);
      position += child->Width() + spacing_;
    }
  }
  const toolkit::CView* first = view.FirstChild();
  const toolkit::CView* last = view.LastChild();
  const int32_t top = first != nullptr && first->Visible() ? (vertical_ ? first->Y() : first->X()) : 0;
  const int32_t bottom =
      last != nullptr && last->Visible() ? (vertical_ ? last->Y() + last->Height() : last->X() + last->Width()) : 0;
  // A stack from 5 to 95 with start 5 gives 100.
  const int32_t extent = ContentExtent(top, bottom, start_);
  (vertical_ ? verticalExtent_ : horizontalExtent_) = extent;
}

}  // namespace vorn::pages
