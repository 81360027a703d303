// CSetupRowContainer: one row of a page, holding the controls of one setup question (prompt,
// value cell, help) or one line of a dialog, packed by a box layout over a highlight view that
// takes the row's focus and hover colour. The row handles no key itself: it reacts to the
// navigation and focus messages of its children, moves the focus among them for Left, Right and
// Tab when its navigation mode says so, and reports its own focus changes as event 3.
#pragma once

#include <cstdint>

#include "pages/widgets/control_base.h"
#include "pages/widgets/layout/box_layout.h"

namespace vorn::pages {

inline constexpr Attr kRowNavigationMode{407};

// What Left, Right and Tab do inside a row.
enum class RowNavigation : uint32_t {
  ToContainer = 0,  // all three go to the container above
  InsideRow = 1,    // all three move the focus inside the row
  // Any other value: Left and Right move inside the row, Tab goes up.
};

class CSetupRowContainer : public CControlBase {
 public:
  explicit CSetupRowContainer(toolkit::CView* parent);

  bool OnKey(uint32_t) override { return false; }
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnMessage(uint32_t code) override;
  void ApplyAttributes(const AttributeList& list) override;
  void SetState(ItemState state) override;
  toolkit::CView* GetContentView() override { return content_; }

  toolkit::CView& HighlightView() const { return *highlight_; }
  bool FocusedIn() const { return focusedIn_; }
  uint32_t Navigation() const { return layout_->NavigationMode(); }

 protected:
  ~CSetupRowContainer() override = default;

 private:
  class HeightListener;

  void PassUp(uint32_t code);
  void Relayout();
  void FocusIn();
  void FocusOut();
  void PointerIn();
  void PointerOut();
  void ShowFocusLook();
  bool HasFocusedImage() const;
  void MoveFocusInside(bool forward);

  toolkit::CView* highlight_;  // in the inner view, behind the content view
  toolkit::CView* content_;
  CBoxLayout* layout_;  // content_ keeps it
  int32_t lastExtent_ = -1;
  bool hoveredIn_ = false;
  bool focusedIn_ = false;
  bool heightListened_ = false;
};

}  // namespace vorn::pages
