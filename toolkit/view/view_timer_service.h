// Periodic per-view and per-object callbacks, counted in ticks of one application timer of
// 100 ms. A view timer calls its view's Timer (and so its controller's OnTimer); a callback timer
// calls its target. Entries hold their views weakly and targets forget their entries when they
// die, so a timer never outlives what it calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "toolkit/base/singleton.h"
#include "toolkit/base/weak_ptr.h"
#include "toolkit/view/main_loop.h"

namespace vorn::toolkit {

class CView;

// The target of a callback timer. Its destructor removes its entries.
class CViewTimerCallback {
 public:
  virtual void OnTimerCallback() = 0;

 protected:
  CViewTimerCallback() = default;
  ~CViewTimerCallback();
};

class CViewTimerService final : public TickHandler, public Singleton<CViewTimerService> {
 public:
  static constexpr int32_t kTickMs = 100;
  static constexpr size_t kEntries = 64;
  // A callback timer's id is this bit plus its index; a view timer's id is its index.
  static constexpr uint32_t kCallbackBit = 0x80000000;
  static constexpr uint32_t kNoTimer = 0xFFFFFFFF;

  struct ViewTimer {
    bool active = false;
    WeakPtr<CView> view;
    int32_t period = 0;
    int32_t countdown = 0;
    uint32_t timerId = 0;
  };
  struct CallbackTimer {
    bool active = false;
    CViewTimerCallback* target = nullptr;
    int32_t period = 0;
    int32_t countdown = 0;
  };

  // Callback timer every `periodTicks` ticks; kNoTimer when all entries are in use.
  uint32_t AddCallback(CViewTimerCallback& target, int32_t periodTicks);
  // The pages code fills view timers directly.
  ViewTimer& ViewTimerAt(size_t index) { return viewTimers_[index]; }
  const CallbackTimer& CallbackTimerAt(size_t index) const { return callbacks_[index]; }
  // Clears the entry the id names (bit 31: a callback timer).
  void RemoveTimer(uint32_t timerId);
  void Tick();
  void OnTick() override { Tick(); }
  int32_t ApplicationTimerSlot() const { return applicationSlot_; }

 private:
  friend class Singleton<CViewTimerService>;
  friend class CViewTimerCallback;
  CViewTimerService();
  ~CViewTimerService();
  void Forget(const CViewTimerCallback* target);

  std::array<ViewTimer, kEntries> viewTimers_{};
  std::array<CallbackTimer, kEntries> callbacks_{};
  int32_t applicationSlot_ = MainLoop::kNoSlot;
};

}  // namespace vorn::toolkit
