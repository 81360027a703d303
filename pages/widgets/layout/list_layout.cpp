/*
 * Makes one pass over the siblings with a running position: with start 5 and spacing 2, children
 * 10 and 20 long land at 5 and 17.
 */
#include "pages/widgets/layout/list_layout.h"

#include "toolkit/view/view.h"

namespace vorn::pages {

void CListLayout::Layout(toolkit::CView& view) {
  int32_t position = start_;
  for (toolkit::CView* child = view.FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (!child->Visible() || child->ExcludeFromLayout()) continue;
    if (vertical_) {
      child->SetY(position);
      position += child->Height() + spacing_;
    } else {
      child->SetX(position);
      position += child->Width() + spacing_;
    }
  }
}

}  // namespace vorn::pages
