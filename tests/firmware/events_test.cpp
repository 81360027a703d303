/*
 * Drives the in-memory firmware's events, timers and priorities through the boot services and
 * checks what ran, at which level and at what virtual time. Each test builds its own Machine, so
 * neither clock nor events carry over. Notifications write to a Journal through the Probe passed
 * as their context. Declaration order matters: machine, journal and probes come before the event
 * handles, so the handles are destroyed first and close their events while the rest still exists.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/firmware.h"
#include "tests/firmware/event_queue.h"
#include "tests/firmware/machine.h"

namespace vorn::testfw {
namespace {

using efi::tpl::kApplication;
using efi::tpl::kCallback;
using efi::tpl::kHighLevel;
using efi::tpl::kNotify;

// Notifications append their name and the priority they ran at.
struct Journal {
  std::vector<std::string> entries;
};
struct Probe {
  Journal* journal;
  std::string name;
};
void EFIAPI Note(efi::Event, void* context) {
  auto* probe = static_cast<Probe*>(context);
  // Read inside the notification, the level is the one given at creation, so an event made at
  // kNotify logs "notify@16".
  probe->journal->entries.push_back(probe->name + "@" + std::to_string(fw::CurrentTpl()));
}

TEST(Events, NotificationsWaitForThePriorityToDropAndRunHighestFirst) {
  Machine machine;
  Journal journal;
  Probe callback{&journal, "callback"}, notify{&journal, "notify"}, second{&journal, "second"};
  auto atCallback = fw::CreateEvent(efi::event_type::kNotifySignal, kCallback, Note, &callback).value();
  auto atNotify = fw::CreateEvent(efi::event_type::kNotifySignal, kNotify, Note, &notify).value();
  auto alsoCallback = fw::CreateEvent(efi::event_type::kNotifySignal, kCallback, Note, &second).value();
  {
    // Nothing can run at this level, so the signals only queue; the guard's end drops the level
    // and releases them.
    fw::TplGuard raised(kHighLevel);
    fw::Boot().SignalEvent(atCallback.get());
    fw::Boot().SignalEvent(alsoCallback.get());
    fw::Boot().SignalEvent(atNotify.get());
    fw::Boot().SignalEvent(atNotify.get());  // one notification per signal state, not per call
    EXPECT_TRUE(journal.entries.empty());
    // RaiseTpl returns the previous level, here kHighLevel again, so the restore lowers nothing.
    fw::Boot().RestoreTpl(fw::Boot().RaiseTpl(kHighLevel));  // a nested raise and restore runs nothing
    EXPECT_TRUE(journal.entries.empty());
  }
  // Level 16 goes before 8 though it was signalled last; within level 8 the signal order holds.
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"notify@16", "callback@8", "second@8"}));
  EXPECT_EQ(fw::CurrentTpl(), kApplication);

  // Signalled below its level, a notification runs at once.
  journal.entries.clear();
  fw::Boot().SignalEvent(atNotify.get());
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"notify@16"}));
}

TEST(Events, PriorityMisuseIsAFault) {
  Machine machine;
  const efi::Tpl previous = fw::Boot().RaiseTpl(kNotify);
  // The level is 16 here, so asking for 8 is a fault; the macro catches that failure and checks
  // its text.
  EXPECT_NONFATAL_FAILURE(fw::Boot().RaiseTpl(kCallback), "would lower");
  EXPECT_NONFATAL_FAILURE(fw::Boot().RestoreTpl(kHighLevel), "would raise");
  fw::Boot().RestoreTpl(previous);
}

TEST(Events, CreateRefusesWhatFirmwareRefuses) {
  Machine machine;
  efi::Event event = nullptr;
  struct Case {
    uint32_t type;
    efi::Tpl tpl;
    efi::EventNotify notify;
  };
  const Case refused[] = {
      {efi::event_type::kNotifySignal, kCallback, nullptr},  // no function
      {efi::event_type::kNotifySignal, kApplication, Note},  // no priority to run at
      {efi::event_type::kNotifySignal, kHighLevel, Note},    // the firmware's own level
      {efi::event_type::kNotifySignal | efi::event_type::kNotifyWait, kCallback, Note},
      {0x00000001, kCallback, Note},  // a stray signal-type bit
  };
  for (const auto& c : refused)
    EXPECT_EQ(fw::Boot().CreateEvent(c.type, c.tpl, c.notify, nullptr, &event), efi::status::kInvalidParameter)
        << c.type;
  // The type already stands for this group, so naming a group as well is refused, even the
  // matching one.
  const efi::Guid group = efi::kEventGroupExitBootServicesGuid;
  EXPECT_EQ(
      fw::Boot().CreateEventEx(efi::event_type::kSignalExitBootServices, kCallback, Note, nullptr, &group, &event),
      efi::status::kInvalidParameter);
}

TEST(Events, TimersFireInDeadlineOrderOnTheVirtualClock) {
  Machine machine;
  Journal journal;
  Probe late{&journal, "late"}, early{&journal, "early"}, tick{&journal, "tick"};
  auto lateTimer = fw::CreateTimer(efi::TimerDelay::Relative, fw::Milliseconds(30), Note, &late).value();
  auto earlyTimer = fw::CreateTimer(efi::TimerDelay::Relative, fw::Milliseconds(10), Note, &early).value();
  auto periodic = fw::CreateTimer(efi::TimerDelay::Periodic, fw::Milliseconds(12), Note, &tick).value();

  // At 25 ms the 10 ms timer and the ticks at 12 and 24 have fired; the 30 ms one has not.
  fw::Stall(25'000);  // 25 ms
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"early@8", "tick@8", "tick@8"}));
  EXPECT_EQ(machine.Now100ns(), fw::Milliseconds(25));

  journal.entries.clear();
  {
    // Raised above the notifications, time passes and they wait.
    fw::TplGuard raised(kNotify);
    fw::Stall(30'000);
    EXPECT_TRUE(journal.entries.empty());
  }
  // Queued in firing order; the periodic timer fired twice (36 and 48 ms) but was pending once.
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"late@8", "tick@8"}));

  journal.entries.clear();
  // The next tick was due at 60 ms; uncancelled, the timer would fire eight times in the stretch
  // up to 155 ms.
  fw::Boot().SetTimer(periodic.get(), efi::TimerDelay::Cancel, 0);
  machine.Advance(fw::Milliseconds(100));
  EXPECT_TRUE(journal.entries.empty());
}

TEST(Events, WaitAdvancesTheClockAndIsRefusedAboveApplicationLevel) {
  Machine machine;
  auto timer = fw::CreateTimer(efi::TimerDelay::Relative, fw::Milliseconds(500), nullptr).value();
  auto never = fw::CreateEvent(0).value();
  efi::Event events[] = {never.get(), timer.get()};
  uintptr_t index = 99;
  {
    fw::TplGuard raised(kCallback);
    EXPECT_EQ(fw::Boot().WaitForEvent(2, events, &index), efi::status::kUnsupported);
  }
  // The test does not move the clock here: the wait itself takes it to the timer's deadline.
  ASSERT_EQ(fw::Boot().WaitForEvent(2, events, &index), efi::status::kSuccess);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(machine.Now100ns(), fw::Milliseconds(500));
  // The wait consumed the signal.
  EXPECT_EQ(fw::Boot().CheckEvent(timer.get()), efi::status::kNotReady);

  // Test code scheduled on the clock can signal what the driver waits for.
  machine.Schedule(fw::Milliseconds(40), [&] { fw::Boot().SignalEvent(never.get()); });
  // 500 ms plus the scheduled 40 makes 540; the spent one-shot timer stays silent.
  ASSERT_EQ(fw::Boot().WaitForEvent(2, events, &index), efi::status::kSuccess);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(machine.Now100ns(), fw::Milliseconds(540));
}

void EFIAPI SignalOnSecondCheck(efi::Event event, void* context) {
  if (++*static_cast<int*>(context) == 2) fw::Boot().SignalEvent(event);
}

TEST(Events, WaitNotificationsRunOnCheckAndGroupsSignalTogether) {
  Machine machine;
  int checks = 0;
  // A kNotifyWait function runs when an unsignalled event is checked. The first call only counts;
  // the second signals the event, and that same check then reports success.
  auto waiting = fw::CreateEvent(efi::event_type::kNotifyWait, kNotify, SignalOnSecondCheck, &checks).value();
  EXPECT_EQ(fw::Boot().CheckEvent(waiting.get()), efi::status::kNotReady);
  EXPECT_EQ(fw::Boot().CheckEvent(waiting.get()), efi::status::kSuccess);
  EXPECT_EQ(checks, 2);

  Journal journal;
  Probe first{&journal, "first"}, second{&journal, "second"};
  const efi::Guid group = efi::kEventReadyToBootGuid;
  efi::Event a = nullptr, b = nullptr;
  ASSERT_EQ(fw::Boot().CreateEventEx(efi::event_type::kNotifySignal, kCallback, Note, &first, &group, &a),
            efi::status::kSuccess);
  ASSERT_EQ(fw::Boot().CreateEventEx(efi::event_type::kNotifySignal, kCallback, Note, &second, &group, &b),
            efi::status::kSuccess);
  // The handles take over the raw events and close them, or the machine would report both as
  // leaked.
  fw::EventHandle ownA(a), ownB(b);
  // Signalling one member signals the whole group, so "first" runs too, and in creation order.
  fw::Boot().SignalEvent(b);
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"first@8", "second@8"}));
}

TEST(Events, AnEventLeftOpenIsReportedAndAClosedOneIsDead) {
  // The inner block destroys the machine while the macro still listens, as the leak is reported
  // only then.
  EXPECT_NONFATAL_FAILURE(
      {
        Machine machine;
        fw::CreateEvent(0).value().release();
      },
      "never closed");
  Machine machine;
  efi::Event event = fw::CreateEvent(0).value().release();
  fw::Boot().CloseEvent(event);
  // The macro accepts exactly one failure, the fault itself; a wrong status would add a second and
  // fail the test.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(fw::Boot().SignalEvent(event), efi::status::kInvalidParameter), "after CloseEvent");
}

TEST(EventsDeathTest, AWaitThatCanNeverEndStopsTheTest) {
  // The halt aborts the process, so the wait runs in a death test's child process, whose stderr
  // must contain the text.
  EXPECT_DEATH(
      {
        Machine machine;
        auto never = fw::CreateEvent(0).value();
        efi::Event event = never.get();
        uintptr_t index;
        fw::Boot().WaitForEvent(1, &event, &index);
      },
      "wait for ever");
}

}  // namespace
}  // namespace vorn::testfw
