#include "toolkit/input/drag_scroller.h"

#include <algorithm>
#include <cmath>

#include "toolkit/base/ref_ptr.h"
#include "toolkit/view/view.h"

namespace vorn::toolkit {
namespace {

constexpr double kMsPerSecond = 1000.0;
constexpr uint32_t kFlingId = 0;

double WithSignOf(double magnitude, int32_t sign) { return sign < 0 ? -magnitude : magnitude; }

// Rounds to the nearest multiple of the step, halves away from zero on the side of the motion.
int32_t Snap(int32_t stop, int32_t step, int32_t velocity) {
  const int32_t s = velocity < 0 ? -step : step;
  return s * ((stop + s / 2) / s);
}

}  // namespace

CDragScroller::CDragScroller(DragAxis axis) : mover_(axis), fling_(EaseLinear), flingAxis_(axis) {
  fling_.SetOwner(this, kFlingId);
}

CDragScroller::~CDragScroller() { ForgetWeakReferences(); }

void CDragScroller::ScrollPress() {
  fling_.Cancel();
  mover_.DragPress();
}

void CDragScroller::ScrollRelease() {
  mover_.DragRelease();
  const auto vx = static_cast<int32_t>(mover_.VelocityX());
  const auto vy = static_cast<int32_t>(mover_.VelocityY());
  const bool still = (flingAxis_ == DragAxis::kHorizontal && vx == 0) ||
                     (flingAxis_ == DragAxis::kVertical && vy == 0) ||
                     (flingAxis_ == DragAxis::kBoth && vx == 0 && vy == 0);
  RefPtr<CView> view = flingView_.get();
  if (still || !view) return;

  const double tx = std::abs(vx) / deceleration_;
  const double ty = std::abs(vy) / deceleration_;
  const double seconds = std::max({tx, ty, kShortestFlingSeconds});
  startX_ = view->X();
  startY_ = view->Y();
  const double ax = WithSignOf(deceleration_, vx);
  const double ay = WithSignOf(deceleration_, vy);
  stopX_ = static_cast<int32_t>(vx * tx + startX_ - ax * tx * tx * 0.5);
  stopY_ = static_cast<int32_t>(vy * ty + startY_ - ay * ty * ty * 0.5);
  if (snap_ && snapX_ != 0) stopX_ = Snap(stopX_, snapX_, vx);
  if (snap_ && snapY_ != 0) stopY_ = Snap(stopY_, snapY_, vy);

  fling_.Cancel();
  fling_.duration = static_cast<uint32_t>(seconds * kMsPerSecond);
  fling_.easing = flingEasing_;
  fling_.Start();
}

void CDragScroller::OnAnimationValue(uint32_t, double value) {
  RefPtr<CView> view = flingView_.get();
  if (!view) return;
  const auto along = [value](int32_t start, int32_t stop) {
    return static_cast<int32_t>(start + (stop - start) * value);
  };
  const int32_t x = Clamp(along(startX_, stopX_), flingLimits_.minX, flingLimits_.maxX);
  const int32_t y = Clamp(along(startY_, stopY_), flingLimits_.minY, flingLimits_.maxY);
  if (MovesX(flingAxis_)) view->SetX(x);
  if (MovesY(flingAxis_)) view->SetY(y);
}

}  // namespace vorn::toolkit
