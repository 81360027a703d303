// CTreeLayout: stacks the rows of an expandable tree node, indented, and measures the height of
// its content (the node's automatic height). It also keeps which recorded row last had the focus,
// for the tree node that owns it.
#pragma once

#include "pages/widgets/layout/layout_helper.h"

namespace vorn::pages {

class CTreeLayout final : public CLayoutHelper {
 public:
  // How far a tree row sits in from the margin.
  static constexpr int32_t kIndent = 20;

  void Layout(toolkit::CView& view) override;
  void ChildAdded(toolkit::CView& view, toolkit::CView& child) override;
  void ChildRemoved(toolkit::CView& view, toolkit::CView& child) override;
  void SetMarginX(int32_t margin) override { marginX_ = margin; }
  void SetMarginY(int32_t margin) override { marginY_ = margin; }
  void SetGapX(int32_t gap) override { gapX_ = gap; }
  void SetGapY(int32_t gap) override { gapY_ = gap; }

  int32_t ChildCount() const { return childCount_; }
  int32_t FocusIndex() const { return focusIndex_; }
  void SetFocusIndex(int32_t index) { focusIndex_ = index; }

 private:
  int32_t marginX_ = 0;
  int32_t marginY_ = 0;
  int32_t gapX_ = 0;  // kept, not used by the stacking
  int32_t gapY_ = 0;
  int32_t childCount_ = 0;
  int32_t focusIndex_ = 0;
};

}  // namespace vorn::pages
