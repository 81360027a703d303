// Events, timers and task priorities of the in-memory firmware, on a virtual clock. The clock moves
// only in Stall, in waits and when a test advances it; timers fire at their exact deadlines in
// order, and notifications run at their own priority as soon as the current one drops below it,
// highest first, as real firmware runs them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/uefi/system_table.h"

namespace vorn::testfw {

class EventQueue {
 public:
  // How long (virtual) a WaitForEvent may wait before the test is failed as hung: ten minutes.
  static constexpr uint64_t kWaitLimit100ns = 10ull * 60 * 10'000'000;
  // A timer armed with a zero delay or period fires on the next tick of the firmware's timer.
  static constexpr uint64_t kTimerTick100ns = 100'000;

  EventQueue();
  ~EventQueue();
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // ---- The services ----------------------------------------------------------------------------
  efi::Tpl Raise(efi::Tpl level);
  void Restore(efi::Tpl level);
  efi::Status Create(uint32_t type, efi::Tpl notifyTpl, efi::EventNotify notify, const void* context,
                     const efi::Guid* group, efi::Event* event);
  efi::Status SetTimer(efi::Event event, efi::TimerDelay type, uint64_t triggerTime);
  efi::Status Signal(efi::Event event);
  efi::Status Close(efi::Event event);
  efi::Status Check(efi::Event event);
  efi::Status Wait(size_t count, const efi::Event* events, uintptr_t* index);
  void Stall(uint64_t microseconds) { Advance(microseconds * 10); }

  // ---- The clock -------------------------------------------------------------------------------
  uint64_t Now() const { return now_; }
  efi::Tpl CurrentTpl() const { return tpl_; }
  // Moves the clock, firing timers and scheduled actions at their deadlines, in order.
  void Advance(uint64_t duration100ns);
  // Runs `action` (test code) when the clock reaches now + delay, before timers due then.
  void Schedule(uint64_t delay100ns, std::function<void()> action);
  // Called when a wait would block for ever (no timer armed, nothing scheduled). It may press keys
  // or schedule work and return true; false fails the test as hung.
  void OnIdle(std::function<bool()> hook) { idle_ = std::move(hook); }

  // ---- For the rest of the machine ------------------------------------------------------------
  bool IsEvent(efi::Event event) const;
  // Marks an event the machine made for itself, so that it is not reported as leaked.
  void MarkInternal(efi::Event event);
  // Events open now are not reported when the machine goes (what a reset leaves).
  void ForgiveCurrent();
  // Told of each event being closed (registries forget it).
  void OnClose(std::function<void(efi::Event)> hook) { onClose_ = std::move(hook); }
  // Events the driver created and has not closed.
  size_t OpenEvents() const;
  bool IsSignaled(efi::Event event) const;
  void ReportLeaks();

 private:
  struct Record;
  struct Scheduled {
    uint64_t when;
    uint64_t serial;
    std::function<void()> action;
  };

  Record* Find(efi::Event event) const;
  void SignalOne(Record& record);
  void Queue(Record& record);
  void Dispatch();
  bool HasPendingAbove(efi::Tpl level) const;
  std::optional<uint64_t> NextDeadline() const;
  void FireDue();
  void AdvanceTo(uint64_t target);

  std::map<efi::Event, std::unique_ptr<Record>> events_;
  // Closed events stay allocated so that their addresses are never reused for a new event.
  std::vector<std::unique_ptr<Record>> closed_;
  std::deque<Record*> pending_[efi::tpl::kHighLevel + 1];
  std::vector<Scheduled> scheduled_;
  std::function<bool()> idle_;
  std::function<void(efi::Event)> onClose_;
  efi::Tpl tpl_ = efi::tpl::kApplication;
  uint64_t now_ = 0;
  uint64_t serial_ = 0;
};

}  // namespace vorn::testfw
