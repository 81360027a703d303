// CFlowLayout: places a view's children in wrapped rows, like words of a text, with margins
// around and gaps between them; the user can drag a child along its row to exchange it with a
// neighbour (CDragLayout).
#pragma once

#include "pages/widgets/layout/drag_layout.h"

namespace vorn::pages {

class CFlowLayout final : public CDragLayout {
 public:
  void Layout(toolkit::CView& view) override;
  void SetMarginX(int32_t margin) override { marginX_ = margin; }
  void SetMarginY(int32_t margin) override { marginY_ = margin; }
  void SetGapX(int32_t gap) override { gapX_ = gap; }
  void SetGapY(int32_t gap) override { gapY_ = gap; }

 private:
  ~CFlowLayout() override = default;
  Movement MovementOn(Axis axis) const override { return axis == Axis::X ? Movement::Exchanges : Movement::Limited; }
  int32_t EdgeMargin(Axis axis) const override { return axis == Axis::X ? marginX_ : marginY_; }
  // The container orders its children by tag 0 / 1 at a drop.
  void OnChildPrepared(toolkit::CView& child) override;

  int32_t marginX_ = 0;
  int32_t marginY_ = 0;
  int32_t gapX_ = 0;
  int32_t gapY_ = 0;
};

}  // namespace vorn::pages
