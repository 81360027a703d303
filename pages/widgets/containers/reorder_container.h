// CReorderContainer (node kind 2007): a scrollable column or row of children the user puts in
// order by dragging them (CReorderLayout). After a drop the children are relinked in their new
// order, the focus follows it, and the order of their tags is reported to the page as an
// activation. The front page's panels, the boot-order popup and the dashboard's boot list use it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pages/widgets/control_base.h"
#include "pages/widgets/layout/reorder_layout.h"
#include "pages/widgets/scroll_pane.h"

namespace vorn::pages {

inline constexpr Attr kReorderRow{340};         // 0 a column, 1 a row
inline constexpr Attr kReorderCrossExtra{341};  // added to a column's width, a row's height
inline constexpr Attr kReorderStart{346};
inline constexpr Attr kReorderSpacing{347};  // also the margin of the scroll-into-view moves

class CReorderContainer final : public CControlBase {
 public:
  explicit CReorderContainer(toolkit::CView* parent);

  void OnRelease(const toolkit::PointerEvent& event) override;
  bool OnKey(uint32_t action) override;
  void OnMessage(uint32_t code) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const AttributeList& list) override;
  toolkit::CView* GetContentView() override { return list_; }

  // Tags the children in child order; the reported order is made of them.
  void SetChildTags(std::span<const uint16_t> tags);
  // Lays the children out again from the top (left) and scrolls back to the start.
  void ResetLayout();
  // The children's tags by their places now: each tag once, the children with a tag seen before
  // left out.
  std::vector<uint16_t> TagOrder() const;
  bool IsRow() const { return row_; }
  CReorderLayout& Layout() const { return *layout_; }

 private:
  class ListListener;

  ~CReorderContainer() override = default;
  // The children by their places, each tag once.
  std::vector<toolkit::CView*> PlaceOrder() const;
  void Relink(const std::vector<toolkit::CView*>& order);
  void OnListChanged();
  bool MoveAlong(bool forward);
  bool Jump(bool toEnd);
  bool InsideList(const toolkit::CView& view) const;
  int32_t ScrollMargin() const;

  CScrollPane* pane_;       // in the inner view; its view keeps it
  toolkit::CView* list_;    // the pane's content, parent of the children
  CReorderLayout* layout_;  // list_ keeps it
  bool row_ = false;
  bool listening_ = false;
  int32_t lastVerticalExtent_ = -1;
  int32_t lastHorizontalExtent_ = -1;
};

}  // namespace vorn::pages
