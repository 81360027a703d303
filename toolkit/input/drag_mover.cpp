#include "toolkit/input/drag_mover.h"

#include <cstdlib>
#include <numeric>

#include "platform/hw/timestamp.h"
#include "toolkit/animation/clock.h"
#include "toolkit/app/application.h"
#include "toolkit/base/ref_ptr.h"
#include "toolkit/view/view.h"

namespace vorn::toolkit {
namespace {

constexpr double kNanosecondsPerMs = 1'000'000.0;
constexpr double kMsPerSecond = 1000.0;

int32_t ParentX(const CView& view) { return view.Parent() != nullptr ? view.Parent()->AbsoluteX() : 0; }
int32_t ParentY(const CView& view) { return view.Parent() != nullptr ? view.Parent()->AbsoluteY() : 0; }

}  // namespace

int32_t Clamp(int32_t value, std::optional<int32_t> low, std::optional<int32_t> high) {
  if (low && value < *low) value = *low;
  if (high && value > *high) value = *high;
  return value;
}

CDragMover::~CDragMover() {
  ForgetWeakReferences();
  Unregister();
}

void CDragMover::Unregister() {
  if (handlerSlot_ != MainLoop::kNoSlot && CApplication::Exists())
    CApplication::Instance().RemovePointerHandler(handlerSlot_, *this);
  handlerSlot_ = MainLoop::kNoSlot;
}

void CDragMover::DragPress() {
  sampleIndex_ = 0;
  sampleCount_ = 0;
  CView* view = view_.get();
  if (view == nullptr) return;
  CApplication& app = CApplication::Instance();
  pressX_ = app.PointerX();
  pressY_ = app.PointerY();
  offsetX_ = view->AbsoluteX() - pressX_;
  offsetY_ = view->AbsoluteY() - pressY_;
  // A second press before the release keeps the entry it has.
  if (!Registered() || app.PointerHandlerAt(size_t(handlerSlot_)) != this) handlerSlot_ = app.AddPointerHandler(*this);
  dragging_ = true;
}

void CDragMover::DragMove(int32_t x, int32_t y) {
  if (RefPtr<CView> view = view_.get(); dragging_ && view) {
    const int32_t newX = Clamp(x + offsetX_ - ParentX(*view), limits_.minX, limits_.maxX);
    const int32_t followY = inverse_ ? pressY_ + view->Height() * (pressY_ - y) / kInverseTrack : y;
    const int32_t newY = Clamp(followY + offsetY_ - ParentY(*view), limits_.minY, limits_.maxY);
    if (MovesX(axis_)) view->SetX(newX);
    if (MovesY(axis_)) view->SetY(newY);
  }
  TakeSample(x, y);
}

void CDragMover::TakeSample(int32_t x, int32_t y) {
  previous_ = last_;
  last_ = {hw::ReadTimestampCounter(), x, y};
  double dtMs = double(CounterToNanoseconds(last_.counter - previous_.counter)) / kNanosecondsPerMs;
  if (dtMs == 0) dtMs = 1.0;
  velocitiesX_[sampleIndex_] = (last_.x - previous_.x) * kMsPerSecond / dtMs;
  velocitiesY_[sampleIndex_] = (last_.y - previous_.y) * kMsPerSecond / dtMs;
  ++sampleCount_;
  sampleIndex_ = (sampleIndex_ + 1) % int32_t(kSamples);
}

// The entry is given back even when the view died during the drag.
void CDragMover::DragRelease() {
  if (Registered()) {
    Unregister();
    dragging_ = false;
  }
  velocityX_ = velocityY_ = 0;
  if (sampleCount_ < int32_t(kSamples)) return;
  const CApplication& app = CApplication::Instance();
  if (std::abs(app.PointerX() - pressX_) <= kFlingDistance && std::abs(app.PointerY() - pressY_) <= kFlingDistance)
    return;
  velocityX_ = std::accumulate(velocitiesX_.begin(), velocitiesX_.end(), 0.0) / kSamples;
  velocityY_ = std::accumulate(velocitiesY_.begin(), velocitiesY_.end(), 0.0) / kSamples;
}

}  // namespace vorn::toolkit
