// CTreeNodeContainer (node kind 2008): one row of an expandable tree. A header band shows the
// node's text, an expand/collapse icon at the left and, while the pointer is over it, an action
// icon at the right; below it come the child rows, tree nodes themselves, shown while the node is
// expanded. Left and Right collapse and expand, Up and Down walk the visible tree in display
// order, and the enclosing vertical list scrolls so that the focused header stays in sight. The
// favourites page builds its tree of pinned questions from these nodes.
#pragma once

#include <cstdint>
#include <string>

#include "pages/widgets/control_base.h"
#include "pages/widgets/layout/tree_layout.h"
#include "toolkit/widgets/label.h"

namespace vorn::pages {

inline constexpr Attr kTreeLabelVAlign{328};
inline constexpr Attr kTreeLabelX{333};
inline constexpr Attr kTreeExpandable{348};
inline constexpr Attr kTreeExpandedIcon{599};
inline constexpr Attr kTreeCollapsedIcon{600};
inline constexpr Attr kTreeActionIcon{602};
inline constexpr Attr kTreeActionHoverIcon{603};
inline constexpr Attr kTreeMarginX{342};
inline constexpr Attr kTreeMarginY{343};
inline constexpr Attr kTreeGapX{344};
inline constexpr Attr kTreeGapY{345};

class CVerticalListContainer;

class CTreeNodeContainer final : public CControlBase {
 public:
  // The header band (fixed pixels, not scaled): its height, the icons' centre line, the width of
  // the expand/collapse area and the action icon's inset from the right.
  static constexpr int32_t kHeaderHeight = 23;
  static constexpr int32_t kIconCentreY = 11;
  static constexpr int32_t kToggleWidth = 20;
  static constexpr int32_t kActionInset = 5;
  static constexpr uint32_t kFocusHighlight = 0x55FFFFFF;
  static constexpr uint32_t kHoverHighlight = 0x33FFFFFF;

  explicit CTreeNodeContainer(toolkit::CView* parent);
  // The tree node that controls the view, when it is one.
  static CTreeNodeContainer* Of(const toolkit::CView* view);

  void Paint(toolkit::COffscreenSurface& surface) override;
  void OnClick(const toolkit::PointerEvent& event) override;
  void OnMiddleButton(const toolkit::PointerEvent&) override {}
  void OnHover(const toolkit::PointerEvent& event) override;
  void OnLeave(const toolkit::PointerEvent& event) override;
  bool OnKey(uint32_t action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnMessage(uint32_t code) override;
  void ApplyAttributes(const AttributeList& list) override;
  void SetText(NodeValue text) override;
  void SetState(ItemState state) override;
  toolkit::CView* GetContentView() override { return rows_; }

  void Expand();
  void Collapse();
  bool Expandable() const { return expandable_; }
  bool Expanded() const { return expanded_; }
  bool Suppressed() const { return suppressed_; }
  bool OverActionIcon() const { return overAction_; }
  // The nodes before and after this one as the tree shows them; null at the ends.
  CTreeNodeContainer* NextNode() const;
  CTreeNodeContainer* PreviousNode() const;
  const toolkit::CLabel& HeaderLabel() const { return *label_; }
  CTreeLayout& Layout() const { return *layout_; }

 private:
  class RowsListener;

  ~CTreeNodeContainer() override = default;
  // The node whose rows hold this one; null at the top of the tree.
  CTreeNodeContainer* EnclosingNode() const;
  CVerticalListContainer* EnclosingList() const;
  bool HasChildren() const { return layout_->ChildCount() > 0; }
  // A node the walks may stop at: shown with some height, not suppressed.
  static CTreeNodeContainer* Candidate(const toolkit::CView* view);
  static CTreeNodeContainer* FirstCandidateFrom(const toolkit::CView* view);
  CTreeNodeContainer* NextAfterSiblings() const;
  CTreeNodeContainer* LastShownInside();
  void ShowRows(bool shown);
  void Activate() override;
  void MoveFocus(CTreeNodeContainer* node);
  void PageUp();
  void PageDown();
  void KeepHeaderInSight();
  void Redraw();

  toolkit::CView* rows_;  // in the inner view; the header label is its first child
  CTreeLayout* layout_;   // rows_ keeps it
  toolkit::CLabel* label_;
  std::u16string header_;
  int32_t lastExtent_ = -1;
  bool listening_ = false;
  bool expandable_ = false;
  bool expanded_ = false;
  bool suppressed_ = false;
  bool overAction_ = false;
  uint16_t collapsedIcon_ = 0;
  uint16_t expandedIcon_ = 0;
  uint16_t actionIcon_ = 0;
  uint16_t actionHoverIcon_ = 0;
};

}  // namespace vorn::pages
