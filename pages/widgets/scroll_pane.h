// CScrollPane: the scrollable area of a list container. Its view clips one content view, which
// the user drags (with a fling) within limits that keep the content covering the pane, and which
// the containers move with the keys. A vertical pane paints a thin thumb along its right edge when
// the content is taller than the pane; dragging the thumb moves the content the other way. The
// navigation and focus messages of the controls inside pass on to the container above.
#pragma once

#include <cstdint>
#include <optional>

#include "toolkit/input/drag_scroller.h"
#include "toolkit/view/view_controller.h"

namespace vorn::pages {

class CScrollPane final : public toolkit::CViewController {
 public:
  // The thumb: 3 pixels wide, 7 to 10 pixels in from the pane's right edge.
  static constexpr int32_t kThumbInsetLeft = 10;
  static constexpr int32_t kThumbInsetRight = 7;
  static constexpr int32_t kShortestThumb = 10;

  // The pane's view goes under the parent view; the caller releases its own reference and keeps
  // a plain pointer.
  CScrollPane(toolkit::CView* parent, toolkit::DragAxis axis);

  // The content must already be a child of the pane's view.
  void SetContent(toolkit::CView* content);
  toolkit::CView* Content() const { return content_.get(); }
  // Recomputes the drag limits from the sizes.
  void UpdateLimits();

  struct Thumb {
    int32_t top;
    int32_t length;
  };
  // The thumb's place, when the pane shows one.
  std::optional<Thumb> ThumbPlace() const;
  bool OnThumb(int32_t x, int32_t y) const;
  toolkit::CDragScroller& Scroller() { return scroller_; }

  void Paint(toolkit::COffscreenSurface& surface) override;
  void OnPress(const toolkit::PointerEvent& event) override;
  void OnRelease(const toolkit::PointerEvent& event) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnMessage(uint32_t code) override;

 private:
  ~CScrollPane() override;
  void UpdateLimitsX();
  void UpdateLimitsY();

  toolkit::CDragScroller scroller_;
  toolkit::DragAxis axis_;
  toolkit::WeakPtr<toolkit::CView> content_;
};

}  // namespace vorn::pages
