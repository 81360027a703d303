// CHorizontalListContainer: a row of controls laid out left to right in a scroll pane, scrolled
// so that the focused control stays in view: the tab strip and top bar of the Advanced mode, a
// row of the dashboard. Left and Right (and Up and Down) move the focus along the row, wrapping
// unless told not to; Home and End jump to the ends; a row can activate each control it focuses.
#pragma once

#include <cstdint>

#include "pages/widgets/control_base.h"
#include "pages/widgets/layout/list_layout.h"
#include "pages/widgets/scroll_pane.h"

namespace vorn::pages {

inline constexpr Attr kActivateOnFocusMove{388};
inline constexpr Attr kNoWrap{400};

class CHorizontalListContainer : public CControlBase {
 public:
  explicit CHorizontalListContainer(toolkit::CView* parent);

  bool OnKey(uint32_t action) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnMessage(uint32_t code) override;
  void ApplyAttributes(const AttributeList& list) override;
  toolkit::CView* GetContentView() override { return content_; }

  bool Wraps() const { return !noWrap_; }

 protected:
  ~CHorizontalListContainer() override = default;

 private:
  enum class Edge : uint8_t { Start, End };

  bool MoveAlong(bool forward);
  bool Jump(bool toEnd);
  void Align(toolkit::CView& target, Edge edge);
  bool InsideContent(const toolkit::CView& view) const;
  int32_t Inset() const;

  CScrollPane* pane_;        // in the inner view; its view keeps it
  toolkit::CView* content_;  // the pane's content, parent of the row's controls
  CListLayout* layout_;      // content_ keeps it
  bool activateOnFocus_ = false;
  bool noWrap_ = false;
};

}  // namespace vorn::pages
