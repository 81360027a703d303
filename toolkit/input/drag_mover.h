// Moving a view with the pointer. From a press to its release the mover takes pointer input as one
// of the application's pointer handlers: the view follows the pointer along its axes, held within
// optional limits relative to its parent, and the pointer's velocity is sampled, so that a
// release after a quick stroke can start a fling (CDragScroller).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "toolkit/app/input_handlers.h"
#include "toolkit/base/weak_ptr.h"
#include "toolkit/view/main_loop.h"

namespace vorn::toolkit {

// Which of a view's coordinates or sizes a drag changes.
enum class DragAxis : int32_t { kHorizontal = 0, kVertical = 1, kBoth = 2 };

inline bool MovesX(DragAxis axis) { return axis != DragAxis::kVertical; }
inline bool MovesY(DragAxis axis) { return axis != DragAxis::kHorizontal; }

// Optional bounds of one quantity: no bound where unset.
struct DragLimits {
  std::optional<int32_t> minX, minY, maxX, maxY;
};
int32_t Clamp(int32_t value, std::optional<int32_t> low, std::optional<int32_t> high);

class CDragMover final : public PointerHandler {
 public:
  static constexpr size_t kSamples = 5;
  // In inverse mode the view moves against the pointer, scaled by its height over this track.
  static constexpr int32_t kInverseTrack = 456;
  // A release this close to the press, on both axes, gives no velocity.
  static constexpr int32_t kFlingDistance = 10;

  explicit CDragMover(DragAxis axis = DragAxis::kBoth) : axis_(axis) {}
  ~CDragMover();
  CDragMover(const CDragMover&) = delete;
  CDragMover& operator=(const CDragMover&) = delete;

  void DragPress();
  void DragRelease();
  void OnPointerMove(int32_t x, int32_t y, uint32_t) override { DragMove(x, y); }
  void DragMove(int32_t x, int32_t y);

  CView* View() const { return view_.get(); }
  void SetView(CView* view) { view_ = view; }
  DragAxis Axis() const { return axis_; }
  void SetAxis(DragAxis axis) { axis_ = axis; }
  DragLimits& Limits() { return limits_; }
  void SetInverse(bool on) { inverse_ = on; }
  bool Dragging() const { return dragging_; }
  bool Registered() const { return handlerSlot_ != MainLoop::kNoSlot; }
  int32_t SampleCount() const { return sampleCount_; }
  // Pixels per second, as the last release computed them.
  double VelocityX() const { return velocityX_; }
  double VelocityY() const { return velocityY_; }

 private:
  struct Sample {
    uint64_t counter = 0;
    int32_t x = 0;
    int32_t y = 0;
  };

  void TakeSample(int32_t x, int32_t y);
  void Unregister();

  bool dragging_ = false;
  WeakPtr<CView> view_;
  DragAxis axis_;
  DragLimits limits_;
  int32_t pressX_ = 0;
  int32_t pressY_ = 0;
  int32_t offsetX_ = 0;
  int32_t offsetY_ = 0;
  int32_t handlerSlot_ = MainLoop::kNoSlot;
  Sample previous_;
  Sample last_;
  std::array<double, kSamples> velocitiesX_{};
  std::array<double, kSamples> velocitiesY_{};
  int32_t sampleIndex_ = 0;
  int32_t sampleCount_ = 0;
  double velocityX_ = 0;
  double velocityY_ = 0;
  bool inverse_ = false;
};

}  // namespace vorn::toolkit
