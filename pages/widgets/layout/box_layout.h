// CBoxLayout: packs a view's children first-fit into rows around the children that keep a fixed
// place (those excluded from layout): each child goes to the first spot, from the top left, where
// it overlaps no child placed before it, moving right past an obstacle and down to the next row
// when the view's width runs out. It measures the height of its content like the tree layout.
#pragma once

#include "pages/widgets/layout/layout_helper.h"

namespace vorn::pages {

class CBoxLayout final : public CLayoutHelper {
 public:
  void Layout(toolkit::CView& view) override;
  void SetMarginX(int32_t margin) override { marginX_ = margin; }
  void SetMarginY(int32_t margin) override { marginY_ = margin; }
  void SetGapX(int32_t gap) override { gapX_ = gap; }
  void SetGapY(int32_t gap) override { gapY_ = gap; }

  // Carried for the owner (the setup row keeps its navigation mode here).
  uint32_t NavigationMode() const { return navigationMode_; }
  void SetNavigationMode(uint32_t mode) { navigationMode_ = mode; }

 private:
  void MeasureExtent(const toolkit::CView& view);

  int32_t marginX_ = 0;
  int32_t marginY_ = 0;
  int32_t gapX_ = 0;
  int32_t gapY_ = 0;
  uint32_t navigationMode_ = 0;
};

}  // namespace vorn::pages
