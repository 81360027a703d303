// The table of started animations and their tick: once per main-loop pass while any runs (the
// application's animation request), every registered record advances to the current time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "toolkit/base/singleton.h"
#include "toolkit/view/main_loop.h"

namespace vorn::toolkit {

class CAnimation;

class CAnimationManager final : public NotifyHandler, public Singleton<CAnimationManager> {
 public:
  static constexpr size_t kSlots = 400;

  void OnEvent(NotifyKind kind, uint32_t argument) override;
  // Advances every registered record to now.
  void Tick();
  bool Active() const { return active_; }
  const CAnimation* SlotAt(size_t index) const { return index < kSlots ? slots_[index] : nullptr; }
  int32_t NotifySlot() const { return notifySlot_; }

 private:
  friend class Singleton<CAnimationManager>;
  friend class CAnimation;
  CAnimationManager();
  ~CAnimationManager();

  // The record's slot (kept when it has one); none when the table is full.
  void Register(CAnimation& record);
  void Unregister(CAnimation& record);
  void RequestTicks();
  // One record's tick; true while it still runs.
  bool TickOne(size_t slot, uint64_t now);

  bool active_ = false;
  int32_t notifySlot_;
  std::array<CAnimation*, kSlots> slots_{};
};

}  // namespace vorn::toolkit
