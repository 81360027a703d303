// CAnimatedImage (node kind 1019): a picture that changes by itself on a timer. It plays the
// built-in spinning-fan frames (six, or ten in the slow mode), or shows a still picture, or a fixed
// picture of its owner's choosing that may turn and that the owner may change at every tick
// through a frame callback. The owner starts and stops it and chooses its speed; only the
// picture's own rectangle is drawn again at a tick.
#pragma once

#include <cstdint>

#include "pages/widgets/control_base.h"
#include "toolkit/animation/animation.h"

namespace vorn::pages {

class CAnimatedImage final : public CControlBase {
 public:
  // Called at every tick with the count of ticks since the picture was started.
  using FrameCallback = void (*)(CAnimatedImage& image, uint64_t tick);

  static constexpr uint32_t kInitialPeriodMs = 50;
  static constexpr uint16_t kAngleStep = 24;  // degrees a tick turns a fixed picture
  static constexpr uint16_t kFullTurn = 360;
  static constexpr int32_t kFastFrames = 6;
  static constexpr int32_t kSlowFrames = 10;

  explicit CAnimatedImage(toolkit::CView* parent);

  void Paint(toolkit::COffscreenSurface& surface) override;
  toolkit::CView* GetContentView() override { return View(); }

  // Speed modes: 0 fast fan (33 ms, six frames), 1 slow fan (33 ms, ten frames), 2 and 3 33 ms,
  // 4 500 ms, 5 62 ms; the last two and 2 and 3 keep the frame count. Others change nothing.
  void SetSpeedMode(uint8_t mode);
  // Starting counts the ticks from 0; stopping keeps the frame shown and turns the picture upright.
  void SetRunning(bool on);

  // The picture drawn now: the fixed one, else the still one, else the current fan frame.
  uint16_t ShownPictureId() const;
  uint32_t PeriodMs() const { return animation_.duration; }
  bool Running() const { return animation_.Running(); }
  uint16_t Angle() const { return angle_; }
  uint64_t TickCount() const { return ticks_; }

  // Written directly by the owner.
  uint16_t fixedPicture = 0;  // 0: none
  uint16_t stillPicture = 0;  // 0: none
  FrameCallback frameCallback = nullptr;
  bool rotate = true;  // a fixed picture turns by kAngleStep a tick

 private:
  struct Listener final : toolkit::AnimationListener {
    CAnimatedImage* owner = nullptr;
    void OnEnd(toolkit::CAnimation&) override;
  };

  ~CAnimatedImage() override = default;
  void Tick();

  toolkit::CAnimation animation_;
  Listener listener_;
  uint16_t angle_ = 0;
  uint64_t ticks_ = 0;
  int32_t frame_ = 0;
  bool tenFrames_ = false;
};

}  // namespace vorn::pages
