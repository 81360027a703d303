// CVerticalListContainer (node kind 2002): a scrollable column of child controls. It stacks them
// with a list layout inside a vertical scroll pane and moves the keyboard focus among them with
// the arrow, page and home/end keys, scrolling so that the focused child stays in sight.
#pragma once

#include "pages/widgets/class_identities.h"
#include "pages/widgets/control_base.h"
#include "pages/widgets/layout/list_layout.h"
#include "pages/widgets/scroll_pane.h"

namespace vorn::pages {

// Attributes the list reads: the first child's offset and the spacing (design pixels, x-scaled).
inline constexpr Attr kListStart{346};
inline constexpr Attr kListSpacing{347};

// Key actions the lists take (the engine's key map), and the one pages send to show the last row
// without moving the focus.
enum class ListKey : uint32_t { Up = 3, Down = 4, PageUp = 5, PageDown = 6, Home = 18, End = 19, RevealLast = 25 };

class CVerticalListContainer final : public CControlBase {
 public:
  explicit CVerticalListContainer(toolkit::CView* parent);

  bool OnKey(uint32_t action) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnMessage(uint32_t code) override;
  void ApplyAttributes(const AttributeList& list) override;
  toolkit::CView* GetContentView() override { return list_; }

  CScrollPane* Pane() const { return pane_; }
  CListLayout* ListLayout() const { return layout_; }

 private:
  ~CVerticalListContainer() override;

  int32_t MarginY() const;
  int32_t MarginX() const;
  bool Inside(const toolkit::CView* view) const;
  void Down();
  void Up();
  void Home();
  void EndOrReveal(bool reveal);
  void PageDown();
  void PageUp();
  void FocusFirstFullyShown(int32_t top, int32_t height);
  void BringFocusIntoView();

  CScrollPane* pane_ = nullptr;     // its view holds it
  toolkit::CView* list_ = nullptr;  // the pane's content, owned by the pane's view
  CListLayout* layout_ = nullptr;   // the list view holds it
};

}  // namespace vorn::pages
