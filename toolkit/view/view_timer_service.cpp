/*
 * Keeps two fixed tables of timers, one for views and one for callback objects, and counts them
 * down on each tick of a single main loop timer. A timer fires when its countdown reaches zero and
 * is reloaded first, so a period of 5 fires on every fifth tick. Targets remove their own entries
 * on destruction, while entries of dead views are switched off when they next fall due.
 */
#include "toolkit/view/view_timer_service.h"

#include "toolkit/base/ref_ptr.h"
#include "toolkit/view/view.h"

namespace vorn::toolkit {

CViewTimerCallback::~CViewTimerCallback() {
  if (CViewTimerService::Exists()) CViewTimerService::Instance().Forget(this);
}

CViewTimerService::CViewTimerService() {
  // Without a main loop the slot stays kNoSlot, and the destructor then removes nothing.
  if (MainLoop* loop = CurrentMainLoop()) applicationSlot_ = loop->AddTimer(*this, kTickMs);
}

CViewTimerService::~CViewTimerService() {
  MainLoop* loop = CurrentMainLoop();
  if (loop != nullptr && applicationSlot_ != MainLoop::kNoSlot) loop->RemoveTimer(applicationSlot_);
}

uint32_t CViewTimerService::AddCallback(CViewTimerCallback& target, int32_t periodTicks) {
  for (size_t i = 0; i < kEntries; ++i) {
    CallbackTimer& entry = callbacks_[i];
    if (entry.active) continue;
    entry = {true, &target, periodTicks, periodTicks};
    // Entry 3 gets the id 0x80000003.
    return kCallbackBit | uint32_t(i);
  }
  return kNoTimer;
}

void CViewTimerService::RemoveTimer(uint32_t timerId) {
  if ((timerId & kCallbackBit) != 0) {
    const uint32_t index = timerId & ~kCallbackBit;
    // An index out of range is ignored, so passing kNoTimer does nothing.
    if (index < kEntries) callbacks_[index].active = false;
  } else if (timerId < kEntries) {
    viewTimers_[timerId].active = false;
  }
}

void CViewTimerService::Forget(const CViewTimerCallback* target) {
  for (CallbackTimer& entry : callbacks_) {
    if (entry.target == target) entry = {};
  }
}

void CViewTimerService::Tick() {
  // A timer's handler may change any entry, this one included: the countdown is reloaded before
  // the call and nothing of the entry is read after it.
  for (ViewTimer& timer : viewTimers_) {
    if (!timer.active || --timer.countdown != 0) continue;
    timer.countdown = timer.period;
    // The reference keeps the view alive until its handler returns.
    RefPtr<CView> view(timer.view.get());
    if (!view) {
      timer.active = false;  // its view has died
      continue;
    }
    view->Timer(timer.timerId);
  }
  for (CallbackTimer& timer : callbacks_) {
    if (!timer.active || --timer.countdown != 0) continue;
    timer.countdown = timer.period;
    timer.target->OnTimerCallback();
  }
}

}  // namespace vorn::toolkit
