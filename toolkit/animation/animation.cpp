/*
 * Starts and cancels animations, eases their progress and forwards their events: Start registers
 * with the shared manager before telling the listener, and the default handlers pass events to the
 * owner if it still exists.
 */
#include "toolkit/animation/animation.h"

#include "toolkit/animation/animation_manager.h"
#include "toolkit/animation/clock.h"

namespace vorn::toolkit {

double EaseLinear(double t) { return t; }
// Halfway through, this has covered 0.5 * 1.5 = 0.75 of the way, while EaseAccelerate has covered
// 0.125.
double EaseDecelerate(double t) { return t * (2 - t); }
double EaseAccelerate(double t) { return t * t * t; }

CAnimation::~CAnimation() {
  // An animation may outlive the manager, so its existence is checked before it is used.
  if (slotIndex_ != kNoSlot && CAnimationManager::Exists()) CAnimationManager::Instance().Unregister(*this);
}

void CAnimation::Start() {
  CAnimationManager& manager = CAnimationManager::Instance();
  startTime_ = MilliTime();
  paused_ = false;
  running_ = true;
  ++runSerial_;
  manager.Register(*this);
  listener_->OnStart(*this);
  if (!manager.Active()) manager.RequestTicks();
}

void CAnimation::Cancel() {
  running_ = false;
  listener_->OnCancel(*this);
}

void CAnimation::OnStart(CAnimation&) {
  if (AnimationOwner* owner = owner_.get()) owner->OnAnimationStart(ownerId_);
}

void CAnimation::OnEnd(CAnimation&) {
  if (AnimationOwner* owner = owner_.get()) owner->OnAnimationEnd(ownerId_);
}

void CAnimation::OnUpdate(CAnimation&) {
  if (AnimationOwner* owner = owner_.get()) owner->OnAnimationValue(ownerId_, Value());
}

}  // namespace vorn::toolkit
