// CListBoxControl: a vertical list of a one-of value's options, one list row per option, in a
// viewport that shows at most ten rows at a time. The keys move a highlight and choose a row; the
// choice goes to the event callback, to an owning control, or, while a dialog runs, to the dialog.
// Option texts may carry a colour prefix, and a three-option list may end with a hidden marker.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pages/widgets/control_base.h"
#include "pages/widgets/controls/list_item_control.h"
#include "pages/widgets/controls/owner_route.h"
#include "pages/widgets/layout/list_layout.h"
#include "pages/widgets/scroll_pane.h"

namespace vorn::pages {

inline constexpr Attr kListAutoHeight{390};
inline constexpr Attr kCloseOnReleaseOutside{408};
inline constexpr Attr kListTextNormal{1010};  // 1010-1015: the list's own colours (305, 306, 314, 336, 316, 337)
inline constexpr Attr kListBackgroundHover{1015};
inline constexpr Attr kRowTextNormal{1016};  // 1016-1023: the rows' colours
inline constexpr Attr kRowBackgroundHoverFocused{1023};

class CListBoxControl : public CControlBase {
 public:
  static constexpr int16_t kRowsShown = 10;

  explicit CListBoxControl(toolkit::CView* parent);

  void OnReleaseOutside(const toolkit::PointerEvent& event) override;
  void OnClick(const toolkit::PointerEvent&) override {}
  bool OnKey(uint32_t action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const AttributeList& list) override;
  void SetText(NodeValue value) override;
  void SetValue(ValueRecord record) override;
  toolkit::CView* GetContentView() override { return rowsView_; }

  // Run by a row's activate command.
  void OnRowActivated(uint32_t row);
  void SetOwnerRoute(OwnerRoute route) { route_ = std::move(route); }

  int16_t SelectedIndex() const { return selected_; }
  int16_t Highlight() const { return highlight_; }
  int16_t RowsShown() const { return rowsShown_; }
  int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
  bool HasMarker() const { return hasMarker_; }
  CListItemControl* Row(int32_t index) const { return rows_[static_cast<size_t>(index)]; }
  // The text colour an unhighlighted row is drawn in (0: the row's own).
  uint32_t NormalRowTextColour() const;
  // Moves the focus look to the row and the highlight with it.
  void MoveHighlight(int16_t row);

 protected:
  ~CListBoxControl() override = default;

 private:
  enum class RowColour : uint8_t {
    TextNormal,
    BackgroundNormal,
    TextFocused,
    BackgroundFocused,
    TextHover,
    BackgroundHover,
    TextHoverFocused,
    BackgroundHoverFocused
  };

  bool HasReceiver() const;
  void Send(const PageEvent& event);
  CListItemControl* MakeRow(int32_t index);
  int32_t RowsWidth() const;
  void GiveRowColours(CListItemControl& row) const;
  void ShowOptionText(CListItemControl& row, const OptionItem& option);
  void RemoveRowsFrom(size_t count);
  void FitHeightToRows();
  bool BelowViewport(const toolkit::CView& view) const;
  bool AboveViewport(const toolkit::CView& view) const;
  void ScrollRowIntoView(int16_t row);
  void PageDown();
  void PageUp();
  void Step(int16_t row);
  int16_t LastRow() const { return static_cast<int16_t>(rows_.size() - 1); }

  int16_t selected_ = 0;
  int16_t highlight_ = 0;
  int16_t rowsShown_ = kRowsShown;
  bool hasMarker_ = false;
  bool closeOnReleaseOutside_ = false;
  CScrollPane* pane_;                    // in the inner view; its view keeps it
  toolkit::CView* rowsView_;             // the rows' parent, the pane's content; moves when the list scrolls
  CListLayout* layout_;                  // stacks the rows; rowsView_ keeps it
  std::vector<CListItemControl*> rows_;  // their views, in rowsView_, keep them
  std::array<uint32_t, 8> rowColours_{};
  OwnerRoute route_;
};

}  // namespace vorn::pages
