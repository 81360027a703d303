// Dragging with a fling: a drag mover whose release, after a quick stroke, keeps the view moving
// with constant deceleration through an animation, optionally stopping on a grid. Scrolling
// containers pan their content with it.
#pragma once

#include <cstdint>

#include "toolkit/animation/animation.h"
#include "toolkit/base/weak_ptr.h"
#include "toolkit/input/drag_mover.h"

namespace vorn::toolkit {

class CDragScroller final : public AnimationOwner {
 public:
  static constexpr float kDeceleration = 1400.0f;  // pixels per second squared
  // A fling lasts at least this long.
  static constexpr double kShortestFlingSeconds = 0.5;

  explicit CDragScroller(DragAxis axis = DragAxis::kBoth);
  ~CDragScroller();

  // Stops a running fling and starts a drag.
  void ScrollPress();
  // Ends the drag and flings when the stroke was quick enough.
  void ScrollRelease();
  void OnAnimationValue(uint32_t id, double value) override;

  CDragMover& Mover() { return mover_; }
  CAnimation& Fling() { return fling_; }
  CView* FlingView() const { return flingView_.get(); }
  void SetFlingView(CView* view) { flingView_ = view; }
  DragAxis FlingAxis() const { return flingAxis_; }
  void SetFlingAxis(DragAxis axis) { flingAxis_ = axis; }
  DragLimits& FlingLimits() { return flingLimits_; }
  // Stops are rounded to multiples of the steps on the axes where a step is set (0: none).
  void SetSnap(bool on, int32_t stepX, int32_t stepY) {
    snap_ = on;
    snapX_ = stepX;
    snapY_ = stepY;
  }
  int32_t StopX() const { return stopX_; }
  int32_t StopY() const { return stopY_; }

 private:
  CDragMover mover_;
  CAnimation fling_;
  WeakPtr<CView> flingView_;
  DragAxis flingAxis_;
  float deceleration_ = kDeceleration;
  DragLimits flingLimits_;
  int32_t startX_ = 0;
  int32_t startY_ = 0;
  int32_t stopX_ = 0;
  int32_t stopY_ = 0;
  bool snap_ = true;
  int32_t snapX_ = 0;
  int32_t snapY_ = 0;
  Easing flingEasing_ = EaseDecelerate;
};

}  // namespace vorn::toolkit
