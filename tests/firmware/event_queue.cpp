#include "tests/firmware/event_queue.h"

#include <algorithm>
#include <string>

#include "tests/firmware/fault.h"

namespace vorn::testfw {
namespace {

using efi::Tpl;
namespace event_type = efi::event_type;
namespace tpl = efi::tpl;

constexpr uint32_t kNotifyTypes = event_type::kNotifyWait | event_type::kNotifySignal;
// The low bits that only the two signal types carry.
constexpr uint32_t kSignalTypeBits = 0x3;
constexpr uint32_t kKnownTypeBits = event_type::kTimer | event_type::kRuntime | kNotifyTypes | kSignalTypeBits;

bool ValidSignalBits(uint32_t type) {
  switch (type & kSignalTypeBits) {
    case 0: return true;
    case event_type::kSignalExitBootServices& kSignalTypeBits: return type == event_type::kSignalExitBootServices;
    case event_type::kSignalVirtualAddressChange& kSignalTypeBits:
      return type == event_type::kSignalVirtualAddressChange;
    default: return false;
  }
}

std::string TplName(Tpl level) { return std::to_string(level); }

}  // namespace

struct EventQueue::Record {
  uint32_t type = 0;
  Tpl tpl = tpl::kApplication;
  efi::EventNotify notify = nullptr;
  void* context = nullptr;
  std::optional<efi::Guid> group;
  uint64_t serial = 0;
  bool signaled = false;
  bool queued = false;
  bool closed = false;
  bool internal = false;
  bool armed = false;
  uint64_t deadline = 0;
  uint64_t period = 0;  // 0 for a one-shot timer
  uint64_t armSerial = 0;

  efi::Event handle() { return this; }
};

EventQueue::EventQueue() = default;
EventQueue::~EventQueue() = default;

// ---- Task priority --------------------------------------------------------------------------------

Tpl EventQueue::Raise(Tpl level) {
  if (level > tpl::kHighLevel) Fault("RaiseTpl(" + TplName(level) + ") is above TPL_HIGH_LEVEL");
  if (level < tpl_) {
    Fault("RaiseTpl(" + TplName(level) + ") would lower the priority from " + TplName(tpl_));
    return tpl_;
  }
  const Tpl previous = tpl_;
  tpl_ = level;
  return previous;
}

void EventQueue::Restore(Tpl level) {
  if (level > tpl_) {
    Fault("RestoreTpl(" + TplName(level) + ") would raise the priority from " + TplName(tpl_));
    return;
  }
  tpl_ = level;
  Dispatch();
}

// ---- Events ---------------------------------------------------------------------------------------

EventQueue::Record* EventQueue::Find(efi::Event event) const {
  const auto found = events_.find(event);
  if (found != events_.end()) return found->second.get();
  if (event != nullptr) {
    for (const auto& closed : closed_) {
      if (closed.get() == event) {
        Fault("an event was used after CloseEvent");
        break;
      }
    }
  }
  return nullptr;
}

bool EventQueue::IsEvent(efi::Event event) const { return events_.count(event) != 0; }

bool EventQueue::IsSignaled(efi::Event event) const {
  const auto found = events_.find(event);
  return found != events_.end() && found->second->signaled;
}

void EventQueue::MarkInternal(efi::Event event) {
  if (Record* record = Find(event)) record->internal = true;
}

void EventQueue::ForgiveCurrent() {
  for (auto& [handle, record] : events_) record->internal = true;
}

efi::Status EventQueue::Create(uint32_t type, Tpl notifyTpl, efi::EventNotify notify, const void* context,
                               const efi::Guid* group, efi::Event* event) {
  if (event == nullptr) return efi::status::kInvalidParameter;
  if ((type & ~kKnownTypeBits) != 0 || !ValidSignalBits(type)) return efi::status::kInvalidParameter;
  if ((type & kNotifyTypes) == kNotifyTypes) return efi::status::kInvalidParameter;
  if ((type & kNotifyTypes) != 0) {
    if (notify == nullptr) return efi::status::kInvalidParameter;
    if (notifyTpl <= tpl::kApplication || notifyTpl >= tpl::kHighLevel) return efi::status::kInvalidParameter;
  }
  std::optional<efi::Guid> eventGroup;
  if (group != nullptr) eventGroup = *group;
  if (type == event_type::kSignalExitBootServices || type == event_type::kSignalVirtualAddressChange) {
    // CreateEventEx names these groups by GUID; the two types belong to CreateEvent alone.
    if (group != nullptr) return efi::status::kInvalidParameter;
    eventGroup = type == event_type::kSignalExitBootServices ? efi::kEventGroupExitBootServicesGuid
                                                             : efi::kEventGroupVirtualAddressChangeGuid;
  }
  auto record = std::make_unique<Record>();
  record->type = type;
  record->tpl = notifyTpl;
  record->notify = notify;
  record->context = const_cast<void*>(context);
  record->group = eventGroup;
  record->serial = ++serial_;
  *event = record->handle();
  events_[record->handle()] = std::move(record);
  return efi::status::kSuccess;
}

void EventQueue::Queue(Record& record) {
  if (record.queued) return;
  record.queued = true;
  pending_[record.tpl].push_back(&record);
}

void EventQueue::SignalOne(Record& record) {
  if (record.signaled) return;
  record.signaled = true;
  if ((record.type & event_type::kNotifySignal) != 0) Queue(record);
}

efi::Status EventQueue::Signal(efi::Event event) {
  Record* record = Find(event);
  if (record == nullptr) return efi::status::kInvalidParameter;
  if (record->group) {
    std::vector<Record*> members;
    for (auto& [handle, other] : events_)
      if (other->group && *other->group == *record->group) members.push_back(other.get());
    std::sort(members.begin(), members.end(), [](Record* a, Record* b) { return a->serial < b->serial; });
    for (Record* member : members) SignalOne(*member);
  } else {
    SignalOne(*record);
  }
  Dispatch();
  return efi::status::kSuccess;
}

efi::Status EventQueue::Close(efi::Event event) {
  const auto found = events_.find(event);
  if (found == events_.end()) {
    Find(event);  // reports a second close
    return efi::status::kInvalidParameter;
  }
  Record& record = *found->second;
  record.closed = true;
  record.armed = false;
  if (record.queued) {
    auto& queue = pending_[record.tpl];
    queue.erase(std::remove(queue.begin(), queue.end(), &record), queue.end());
    record.queued = false;
  }
  closed_.push_back(std::move(found->second));
  events_.erase(found);
  if (onClose_) onClose_(event);
  return efi::status::kSuccess;
}

efi::Status EventQueue::Check(efi::Event event) {
  Record* record = Find(event);
  if (record == nullptr || (record->type & event_type::kNotifySignal) != 0) return efi::status::kInvalidParameter;
  if (!record->signaled && (record->type & event_type::kNotifyWait) != 0) {
    // The wait notification gets its chance to signal the event, if the priority lets it run.
    Queue(*record);
    Dispatch();
    record = Find(event);
    if (record == nullptr) return efi::status::kInvalidParameter;
  }
  if (!record->signaled) return efi::status::kNotReady;
  record->signaled = false;
  return efi::status::kSuccess;
}

efi::Status EventQueue::Wait(size_t count, const efi::Event* events, uintptr_t* index) {
  if (count == 0 || events == nullptr || index == nullptr) return efi::status::kInvalidParameter;
  if (tpl_ != tpl::kApplication) return efi::status::kUnsupported;
  const uint64_t start = now_;
  for (;;) {
    for (size_t i = 0; i < count; ++i) {
      const Record* record = Find(events[i]);
      if (record == nullptr || (record->type & event_type::kNotifySignal) != 0) {
        *index = i;
        return efi::status::kInvalidParameter;
      }
      if (Check(events[i]) == efi::status::kSuccess) {
        *index = i;
        return efi::status::kSuccess;
      }
    }
    const auto next = NextDeadline();
    if (!next) {
      if (idle_ && idle_()) continue;
      Halt("WaitForEvent would wait for ever: no timer is armed and the test scheduled nothing");
    }
    if (*next - start > kWaitLimit100ns) Halt("WaitForEvent waited ten virtual minutes without an event");
    AdvanceTo(*next);
  }
}

// ---- Notifications --------------------------------------------------------------------------------

void EventQueue::Dispatch() {
  for (;;) {
    Record* next = nullptr;
    for (Tpl level = tpl::kHighLevel; level > tpl_; --level) {
      if (!pending_[level].empty()) {
        next = pending_[level].front();
        pending_[level].pop_front();
        break;
      }
    }
    if (next == nullptr) return;
    next->queued = false;
    if ((next->type & event_type::kNotifySignal) != 0) next->signaled = false;
    const Tpl saved = tpl_;
    const Tpl level = next->tpl;
    tpl_ = level;
    next->notify(next->handle(), next->context);  // may close `next`; it stays allocated
    if (tpl_ != level) Fault("a notification function returned at TPL " + TplName(tpl_) + ", not " + TplName(level));
    tpl_ = saved;
  }
}

// ---- Timers and the clock -------------------------------------------------------------------------

efi::Status EventQueue::SetTimer(efi::Event event, efi::TimerDelay type, uint64_t triggerTime) {
  Record* record = Find(event);
  if (record == nullptr || (record->type & event_type::kTimer) == 0) return efi::status::kInvalidParameter;
  const uint64_t delay = triggerTime == 0 ? kTimerTick100ns : triggerTime;
  switch (type) {
    case efi::TimerDelay::Cancel: record->armed = false; return efi::status::kSuccess;
    case efi::TimerDelay::Relative: record->period = 0; break;
    case efi::TimerDelay::Periodic: record->period = delay; break;
    default: return efi::status::kInvalidParameter;
  }
  record->armed = true;
  record->deadline = now_ + delay;
  record->armSerial = ++serial_;
  return efi::status::kSuccess;
}

void EventQueue::Schedule(uint64_t delay100ns, std::function<void()> action) {
  scheduled_.push_back(Scheduled{now_ + delay100ns, ++serial_, std::move(action)});
}

std::optional<uint64_t> EventQueue::NextDeadline() const {
  std::optional<uint64_t> next;
  for (const auto& [handle, record] : events_)
    if (record->armed && (!next || record->deadline < *next)) next = record->deadline;
  for (const auto& entry : scheduled_)
    if (!next || entry.when < *next) next = entry.when;
  return next;
}

void EventQueue::FireDue() {
  for (;;) {
    auto due = std::min_element(scheduled_.begin(), scheduled_.end(), [](const Scheduled& a, const Scheduled& b) {
      return a.when != b.when ? a.when < b.when : a.serial < b.serial;
    });
    if (due == scheduled_.end() || due->when > now_) break;
    auto action = std::move(due->action);
    scheduled_.erase(due);
    action();
  }
  for (;;) {
    Record* due = nullptr;
    for (auto& [handle, record] : events_) {
      if (!record->armed || record->deadline > now_) continue;
      if (due == nullptr || record->deadline < due->deadline ||
          (record->deadline == due->deadline && record->armSerial < due->armSerial))
        due = record.get();
    }
    if (due == nullptr) break;
    if (due->period != 0) {
      due->deadline = std::max(due->deadline + due->period, now_ + 1);
    } else {
      due->armed = false;
    }
    SignalOne(*due);
    Dispatch();
  }
}

void EventQueue::AdvanceTo(uint64_t target) {
  for (;;) {
    const auto next = NextDeadline();
    if (!next || *next > target) break;
    if (*next > now_) now_ = *next;
    FireDue();
  }
  if (target > now_) now_ = target;
}

void EventQueue::Advance(uint64_t duration100ns) { AdvanceTo(now_ + duration100ns); }

// ---- Leaks ----------------------------------------------------------------------------------------

size_t EventQueue::OpenEvents() const {
  size_t open = 0;
  for (const auto& [handle, record] : events_)
    if (!record->internal) ++open;
  return open;
}

void EventQueue::ReportLeaks() {
  for (const auto& [handle, record] : events_) {
    if (record->internal) continue;
    Fault("event " + std::to_string(record->serial) + " (type " + std::to_string(record->type) + ", TPL " +
          TplName(record->tpl) + ") was never closed");
  }
}

}  // namespace vorn::testfw
