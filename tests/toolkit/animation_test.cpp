#include <gtest/gtest.h>
#include <cmath>

#include <memory>
#include <string>
#include <vector>

#include "platform/hw/timestamp.h"
#include "tests/toolkit/input_support.h"
#include "toolkit/animation/animation.h"
#include "toolkit/animation/animation_manager.h"
#include "toolkit/animation/clock.h"
#include "toolkit/animation/deferred_update.h"

namespace vorn::toolkit::test {
namespace {

// An owner that writes down what its animation tells it, values rounded to hundredths.
struct Owner : AnimationOwner {
  Log& log;
  std::function<void()> onEnd;
  explicit Owner(Log& l) : log(l) {}
  void OnAnimationStart(uint32_t id) override { log.push_back("start " + std::to_string(id)); }
  void OnAnimationEnd(uint32_t id) override {
    log.push_back("end " + std::to_string(id));
    if (onEnd) onEnd();
  }
  void OnAnimationValue(uint32_t, double value) override {
    log.push_back("value " + std::to_string(std::lround(value * 100)));
  }
};

struct Restarts : CAnimation {
  Log& log;
  explicit Restarts(Log& l) : log(l) {}
  void OnRestart(CAnimation&) override { log.push_back("restart"); }
};

class AnimationTest : public ToolkitTest {
 protected:
  // Moves the clock to `ms` after the test's start and ticks the manager.
  void TickAt(uint64_t ms) {
    machine.Advance(fw::Milliseconds(start + ms) - machine.Now100ns());
    CAnimationManager::Instance().Tick();
  }

  const uint64_t start = NowMs();
  Owner owner{log};
};

TEST_F(AnimationTest, ARunReportsEasedProgressThenItsEndValueAndEnd) {
  CAnimation run;
  run.duration = 300;
  run.SetOwner(&owner, 4);
  run.Start();
  EXPECT_TRUE(CApplication::Instance().NotifyRequested(NotifyKind::kAnimation));
  TickAt(0);
  TickAt(150);
  TickAt(310);
  EXPECT_EQ(log, (Log{"start 4", "value 0", "value 50", "value 100", "end 4"}));
  EXPECT_FALSE(run.Running());
  EXPECT_FALSE(CAnimationManager::Instance().Active());

  // Reversed, and eased: 1 - p while it runs, 0 at the end.
  log.clear();
  run.reversed = true;
  run.easing = EaseDecelerate;
  run.Start();
  TickAt(460);  // 150 ms in: p 0.5, reported 1 - 0.5 eased
  TickAt(800);
  EXPECT_EQ(log, (Log{"start 4", "value 75", "value 0", "end 4"}));
}

TEST_F(AnimationTest, PingPongAlternatesAndAStoppedRunResumesWhereItWas) {
  Restarts run(log);
  run.duration = 100;
  run.pingPong = true;
  run.SetOwner(&owner, 0);
  run.Start();
  TickAt(50);
  TickAt(100);  // end of the forward run
  TickAt(150);  // half-way back
  TickAt(200);
  EXPECT_EQ(log,
            (Log{"start 0", "value 50", "value 100", "end 0", "restart", "value 50", "value 0", "end 0", "restart"}));
  EXPECT_TRUE(run.Running());

  log.clear();
  TickAt(225);  // a quarter into the forward run
  run.SetRunning(false);
  TickAt(230);  // the pause counts from the tick that finds it stopped
  TickAt(730);
  run.SetRunning(true);
  TickAt(755);  // 525 ms stood still: 30 ms into the run, not past its end
  EXPECT_EQ(log, (Log{"value 25", "value 30"}));
}

TEST_F(AnimationTest, StartingAgainRestartsInTheSameSlotAndAStartFromTheEndHandlerHolds) {
  CAnimation run;
  run.duration = 200;
  run.SetOwner(&owner, 1);
  run.Start();
  const int32_t slot = run.SlotIndex();
  TickAt(150);
  run.Start();
  TickAt(160);
  EXPECT_EQ(run.SlotIndex(), slot);
  EXPECT_EQ(log.back(), "value 5");

  // A chained run: the owner starts the next one when the first ends.
  owner.onEnd = [&] {
    owner.onEnd = nullptr;
    run.Start();
  };
  TickAt(400);
  EXPECT_TRUE(run.Running());
  TickAt(500);
  EXPECT_EQ(log.back(), "value 50");
}

TEST_F(AnimationTest, DeadRecordsAndOwnersAreForgotten) {
  auto record = std::make_unique<CAnimation>();
  record->duration = 100;
  record->Start();
  const int32_t slot = record->SlotIndex();
  ASSERT_NE(slot, CAnimation::kNoSlot);
  record.reset();
  EXPECT_EQ(CAnimationManager::Instance().SlotAt(size_t(slot)), nullptr);

  // The owner dies mid-run; the record ticks on and tells nobody.
  CAnimation run;
  run.duration = 100;
  auto mortal = std::make_unique<Owner>(log);
  run.SetOwner(mortal.get(), 2);
  run.Start();
  mortal.reset();
  TickAt(50);
  EXPECT_EQ(log, (Log{"start 2"}));

  // A record destroyed by its own listener in the middle of a tick.
  struct SelfDestroying : CAnimation {
    std::unique_ptr<CAnimation>* holder;
    void OnUpdate(CAnimation&) override { holder->reset(); }
  };
  std::unique_ptr<CAnimation> doomed = std::make_unique<SelfDestroying>();
  static_cast<SelfDestroying&>(*doomed).holder = &doomed;
  doomed->duration = 100;
  doomed->Start();
  TickAt(60);
  EXPECT_EQ(doomed, nullptr);
}

TEST_F(AnimationTest, TheClockCountsTheCounterInMillisecondsAndNanoseconds) {
  // The machine's counter runs at 3 GHz, measured over a stall of the virtual clock.
  EXPECT_EQ(TscTicksPerSecond(), 3'000'000'000u);
  EXPECT_EQ(MilliTime(4'500'000'000u), 1500u);
  EXPECT_EQ(MilliTime(uint64_t{3'000'000'000} * 3600 * 24 * 365 + 2'999'999'999u),
            uint64_t{1000} * 3600 * 24 * 365 + 999u);
  EXPECT_EQ(CounterToNanoseconds(4'500'000'001u), 1'500'000'000u);
  const uint64_t before = MilliTime();
  machine.Advance(fw::Milliseconds(250));
  EXPECT_EQ(MilliTime() - before, 250u);
}

// ---- Deferred updates -----------------------------------------------------------------------------

struct Node : CDeferredUpdateNode {
  Log& log;
  std::string name;
  std::function<void()> onUpdate;
  Node(Log& l, std::string n) : log(l), name(std::move(n)) {}
  void Update() override {
    log.push_back(name);
    if (onUpdate) onUpdate();
  }
};

TEST_F(AnimationTest, DeferredUpdatesRunOncePerFlushAndRequestsDuringTheFlushRunToo) {
  auto* first = new Node(log, "first");
  auto* second = new Node(log, "second");  // the list's head
  first->RequestUpdate();
  first->Changed();
  CDeferredUpdateList::Instance().Flush();
  EXPECT_EQ(log, (Log{"first"}));

  // The head asks for the node behind it and then releases it; the node behind asks for the head.
  log.clear();
  second->onUpdate = [&] { first->RequestUpdate(); };
  first->onUpdate = [&] {
    first->onUpdate = nullptr;
    second->RequestUpdate();
  };
  second->RequestUpdate();
  CDeferredUpdateList::Instance().Flush();
  EXPECT_EQ(log, (Log{"second", "first", "second", "first"}));

  log.clear();
  second->onUpdate = [&] {
    first->Release();  // the next node goes while the walk stands on its neighbour
    first = nullptr;
  };
  first->RequestUpdate();
  second->RequestUpdate();
  CDeferredUpdateList::Instance().Flush();
  EXPECT_EQ(log, (Log{"second", "first"}));  // held for the walk, updated, then gone
  EXPECT_FALSE(CDeferredUpdateList::Instance().Pending());
  second->Release();
}

}  // namespace
}  // namespace vorn::toolkit::test
