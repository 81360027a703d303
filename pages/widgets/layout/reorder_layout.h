// CReorderLayout: stacks a view's children in one column (top to bottom) or one row (left to
// right), like CListLayout, and lets the user drag a child along that axis to move it among the
// others (CDragLayout); across the axis the dragged child keeps its place. It measures the length
// of the stack for the scroll pane around it.
#pragma once

#include "pages/widgets/layout/drag_layout.h"

namespace vorn::pages {

class CReorderLayout final : public CDragLayout {
 public:
  void Layout(toolkit::CView& view) override;
  void SetVertical(bool vertical) override { vertical_ = vertical; }
  void SetStart(int32_t start) override { start_ = start; }
  void SetSpacing(int32_t spacing) override { spacing_ = spacing; }

  bool Vertical() const { return vertical_; }
  // The stack's length after the last layout, with the start at both ends; -1 before.
  int32_t VerticalExtent() const { return verticalExtent_; }
  int32_t HorizontalExtent() const { return horizontalExtent_; }

 private:
  ~CReorderLayout() override = default;
  Movement MovementOn(Axis axis) const override;
  int32_t EdgeMargin(Axis) const override { return start_; }

  bool vertical_ = true;
  int32_t start_ = 0;
  int32_t spacing_ = 0;
  int32_t verticalExtent_ = -1;
  int32_t horizontalExtent_ = -1;
};

}  // namespace vorn::pages
