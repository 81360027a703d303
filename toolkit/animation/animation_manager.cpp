/*
 * Keeps started animations in a fixed table and advances them when the application broadcasts the
 * animation notification. A tick reads the clock once, so its records share one time, and it asks
 * for another tick as long as a record still runs. The table does not own its records: a record
 * that leaves clears its entry, and a manager that goes first resets the records' slot indices.
 */
#include "toolkit/animation/animation_manager.h"

#include "toolkit/animation/animation.h"
#include "toolkit/animation/clock.h"
#include "toolkit/app/application.h"

namespace vorn::toolkit {

CAnimationManager::CAnimationManager()
    : notifySlot_(CApplication::Instance().AddNotifyHandler(*this, NotifyKind::kAnimation, 0)) {}

CAnimationManager::~CAnimationManager() {
  for (CAnimation* record : slots_)
    if (record != nullptr) record->slotIndex_ = CAnimation::kNoSlot;
  if (CApplication::Exists()) CApplication::Instance().RemoveNotifyHandler(notifySlot_);
}

void CAnimationManager::OnEvent(NotifyKind kind, uint32_t) {
  if (kind == NotifyKind::kAnimation) Tick();
}

void CAnimationManager::Register(CAnimation& record) {
  if (record.slotIndex_ != CAnimation::kNoSlot) return;
  for (size_t i = 0; i < kSlots; ++i) {
    if (slots_[i] == nullptr) {
      slots_[i] = &record;
      record.slotIndex_ = static_cast<int32_t>(i);
      return;
    }
  }
}

void CAnimationManager::Unregister(CAnimation& record) {
  const int32_t slot = record.slotIndex_;
  // The entry is cleared only when it holds this very record, so a stale index cannot evict
  // another one.
  if (slot >= 0 && static_cast<size_t>(slot) < kSlots && slots_[slot] == &record) slots_[slot] = nullptr;
  record.slotIndex_ = CAnimation::kNoSlot;
}

void CAnimationManager::RequestTicks() {
  active_ = true;
  if (MainLoop* loop = CurrentMainLoop()) loop->RequestNotify(NotifyKind::kAnimation);
}

void CAnimationManager::Tick() {
  const uint64_t now = MilliTime();
  bool anyRunning = false;
  for (size_t i = 0; i < kSlots; ++i)
    if (slots_[i] != nullptr && TickOne(i, now)) anyRunning = true;
  // The application clears its request before it broadcasts, so the request must be raised again
  // for each further tick.
  if (anyRunning)
    RequestTicks();
  else
    active_ = false;
}

// Every listener call may stop, restart or destroy the record; after each, the record is looked
// for in its slot again.
bool CAnimationManager::TickOne(size_t slot, uint64_t now) {
  CAnimation* record = slots_[slot];
  // Compares addresses only: the record may already be destroyed and must not be read.
  const auto gone = [&] { return slots_[slot] != record; };
  const auto stillRunning = [&] { return !gone() && record->running_; };
  record->lastTick_ = now;
  if (!record->running_) {
    if (!record->paused_) {
      record->pauseTime_ = now;
      record->paused_ = true;
    }
    return false;
  }
  // The time it stood still does not count.
  if (record->paused_) {
    // Started at 1000, paused at 1300 and resumed at 1800, a record now counts from 1500, so
    // elapsed is 300 again.
    record->startTime_ += now - record->pauseTime_;
    record->paused_ = false;
  }
  const uint32_t elapsed = static_cast<uint32_t>(now - record->startTime_);
  for (size_t k = 0; k < CAnimation::kKeyframes; ++k) {
    if (record->keyframes[k] == CAnimation::kNoKeyframe || elapsed < record->keyframes[k]) continue;
    // Cleared before the call, so the handler may set a new time in the same entry.
    record->keyframes[k] = CAnimation::kNoKeyframe;
    record->listener_->OnKeyframe(*record, k);
    if (gone()) return false;
  }
  // The 64-bit sum cannot wrap, and a zero duration never reaches the division. Delay 100,
  // duration 400 and elapsed 200 give p = 0.25, or progress 0.75 when reversed.
  if (uint64_t(elapsed) < uint64_t(record->delay) + record->duration) {
    const double p = elapsed < record->delay ? 0.0 : double(elapsed - record->delay) / record->duration;
    record->progress_ = record->reversed ? 1 - p : p;
    record->listener_->OnUpdate(*record);
    return stillRunning();
  }
  record->progress_ = record->reversed ? 0 : 1;
  // Taken before OnUpdate, so a Start made in either of the next two calls shows as a changed
  // serial.
  const uint32_t serial = record->runSerial_;
  record->listener_->OnUpdate(*record);
  if (gone()) return false;
  record->listener_->OnEnd(*record);
  if (gone()) return false;
  if (record->runSerial_ != serial) return stillRunning();  // a listener started it again
  if (record->pingPong) {
    record->reversed = !record->reversed;
    record->startTime_ = now;
    record->listener_->OnRestart(*record);
  } else if (record->repeat) {
    record->startTime_ = now;
  } else {
    record->running_ = false;
  }
  return stillRunning();
}

}  // namespace vorn::toolkit
