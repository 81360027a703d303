// Animations: a CAnimation is a run of `duration` milliseconds (after an optional delay) that the
// animation manager ticks once per main-loop pass while it runs, reporting its eased progress to
// its owner. It can run reversed, repeat, or run forth and back (ping-pong); a stopped run keeps
// its place and resumes where it was when it runs again. Controls embed one per animation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "toolkit/base/weak_ptr.h"

namespace vorn::toolkit {

class CAnimation;

// Maps the run's progress (0 to 1) to the value reported to the owner.
using Easing = double (*)(double progress);
double EaseLinear(double t);
double EaseDecelerate(double t);  // t (2 - t)
double EaseAccelerate(double t);  // t cubed

// Hears of a record's runs; a record is its own listener unless given another.
class AnimationListener {
 public:
  virtual void OnStart(CAnimation&) {}
  virtual void OnCancel(CAnimation&) {}
  virtual void OnEnd(CAnimation&) {}
  virtual void OnRestart(CAnimation&) {}
  virtual void OnUpdate(CAnimation&) {}
  virtual void OnKeyframe(CAnimation&, size_t) {}

 protected:
  ~AnimationListener() = default;
};

// The object an animation works for; it is forgotten when it dies.
class AnimationOwner : public WeakTarget {
 public:
  virtual void OnAnimationStart(uint32_t) {}
  virtual void OnAnimationEnd(uint32_t) {}
  virtual void OnAnimationValue(uint32_t, double) {}

 protected:
  ~AnimationOwner() = default;
};

class CAnimation : public AnimationListener {
 public:
  static constexpr size_t kKeyframes = 5;
  static constexpr uint32_t kNoKeyframe = 0xFFFFFFFF;
  static constexpr int32_t kNoSlot = -1;

  explicit CAnimation(Easing easing = EaseLinear) : easing(easing) {}
  // Leaves the manager's table.
  virtual ~CAnimation();
  CAnimation(const CAnimation&) = delete;
  CAnimation& operator=(const CAnimation&) = delete;

  // Starts a run now, from the beginning, and asks for ticks; a running record starts over and
  // keeps its place in the manager's table.
  void Start();
  // Stops it where it is (the next tick records the pause); Start or SetRunning(true) continues.
  void SetRunning(bool on) { running_ = on; }
  bool Running() const { return running_; }
  // Stops it and tells the listener.
  void Cancel();

  void SetOwner(AnimationOwner* owner, uint32_t ownerId) {
    owner_ = owner;
    ownerId_ = ownerId;
  }
  void SetListener(AnimationListener* listener) { listener_ = listener != nullptr ? listener : this; }
  double Progress() const { return progress_; }
  // The eased progress: what the owner is told.
  double Value() const { return easing(progress_); }
  int32_t SlotIndex() const { return slotIndex_; }

  // Set by the owner before Start.
  uint32_t duration = 0;  // ms
  uint32_t delay = 0;     // ms before progress starts
  bool repeat = false;
  bool reversed = false;  // progress runs from 1 to 0
  bool pingPong = false;  // reversed flips and the run starts again after each run
  Easing easing;
  // Elapsed times (ms) reported once each through OnKeyframe.
  std::array<uint32_t, kKeyframes> keyframes{kNoKeyframe, kNoKeyframe, kNoKeyframe, kNoKeyframe, kNoKeyframe};

  // The record's own listener: start, end and value reports to the owner.
  void OnStart(CAnimation&) override;
  void OnEnd(CAnimation&) override;
  void OnUpdate(CAnimation&) override;

 private:
  friend class CAnimationManager;

  uint64_t startTime_ = 0;
  uint64_t lastTick_ = 0;
  uint64_t pauseTime_ = 0;
  bool paused_ = false;
  bool running_ = false;
  double progress_ = 0;
  AnimationListener* listener_ = this;
  int32_t slotIndex_ = kNoSlot;
  WeakPtr<AnimationOwner> owner_;
  uint32_t ownerId_ = 0;
  // Counts Start calls: a handler that starts the record again during a tick is not overruled.
  uint32_t runSerial_ = 0;
};

}  // namespace vorn::toolkit
