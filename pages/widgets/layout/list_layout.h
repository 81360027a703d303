// CListLayout: stacks a view's children along one axis, each after the previous one's size plus
// the spacing, starting at an offset; hidden children and those excluded from layout take no
// place. The other coordinate is left alone.
#pragma once

#include "pages/widgets/layout/layout_helper.h"

namespace vorn::pages {

class CListLayout final : public CLayoutHelper {
 public:
  void Layout(toolkit::CView& view) override;
  void SetVertical(bool vertical) override { vertical_ = vertical; }
  void SetStart(int32_t start) override { start_ = start; }
  void SetSpacing(int32_t spacing) override { spacing_ = spacing; }

 private:
  bool vertical_ = true;
  int32_t start_ = 0;
  int32_t spacing_ = 0;
};

}  // namespace vorn::pages
