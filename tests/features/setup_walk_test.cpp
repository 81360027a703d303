// Setup under a stream of input and under repetition: a seeded random walk of keys, clicks and
// drags over every tab and the dialogs they open, on the virtual clock; and setup opened and left
// fifty times, which must not grow the pool or the HII strings without bound.
//
// The walk runs a few thousand events by default; VORN_WALK_EVENTS sets another count and
// VORN_WALK_SEED another seed (the long run is VORN_WALK_EVENTS=100000).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "features/exit/exit_actions.h"
#include "features/modes/advanced_screens.h"
#include "pages/bridge/special_rows.h"
#include "pages/front/gui_state.h"
#include "tests/features/advanced_fixture.h"
#include "tests/features/stack_paint.h"
#include "tests/firmware/hii/strings.h"
#include "tests/firmware/pool_allocator.h"
#include "tests/firmware/random_walk.h"
#include "tests/firmware/simulated_hardware.h"
#include "toolkit/app/application.h"
#include "toolkit/input/pointer_dispatcher.h"

namespace vorn::features::test {
namespace {

using testfw::WalkKey;

constexpr uint64_t kDefaultWalkEvents = 3000;
constexpr uint64_t kDefaultWalkSeed = 16;
// No single event may keep the machine busy longer than this on the virtual clock.
constexpr uint64_t kEventBoundMs = 30'000;
constexpr uint64_t kEventPassesMs = 20;
constexpr uint64_t kAnswerAfterMs = 1000;
constexpr size_t kFirmwareStackBytes = size_t{128} << 10;  // the least UEFI gives boot services

// The keys a user reaches for in setup; F10 (save and reset) is among them: the test's main loop
// ends as the machine would reset, and the walk goes on.
constexpr auto kWalkKeys =
    Join(testfw::kArrowKeys, testfw::kPageKeys, std::array<WalkKey, 2>{{{0, u'\r'}, {efi::scan::kEsc, 0}}},
         testfw::kValueKeys, testfw::kFunctionKeys);

class SetupWalkTest : public AdvancedTest {
 protected:
  testfw::SimulatedHardware processor;  // the fan page sets header lines in the chipset's registers
  int visits = 1;
  enum class Move { Key, Click, Drag };

  void Step(std::mt19937_64& random) {
    std::uniform_int_distribution<int> kind(0, 9);
    const int roll = kind(random);
    const Move move = roll < 7 ? Move::Key : roll < 9 ? Move::Click : Move::Drag;
    if (move == Move::Key) {
      const WalkKey& key = kWalkKeys[std::uniform_int_distribution<size_t>(0, std::size(kWalkKeys) - 1)(random)];
      machine().PressKey(key.scanCode, key.character);
    } else {
      std::uniform_int_distribution<int32_t> x(0, kWidth - 1), y(0, kHeight - 1);
      toolkit::CPointerDispatcher& pointer = toolkit::CPointerDispatcher::Instance();
      const int32_t fromX = x(random), fromY = y(random);
      pointer.OnPointerMove(fromX, fromY, 0);
      pointer.OnLeftPress(fromX, fromY, 0);
      if (move == Move::Drag) {
        const int32_t toX = x(random), toY = y(random);
        pointer.OnPointerMove((fromX + toX) / 2, (fromY + toY) / 2, 0);
        pointer.OnPointerMove(toX, toY, 0);
        pointer.OnLeftRelease(toX, toY, 0);
      } else {
        pointer.OnLeftRelease(fromX, fromY, 0);
      }
    }
    RunPasses(kEventPassesMs);
    // Setup was left (saved, discarded or reset): the walk enters it again, as the next boot would.
    if (pages::Gui().quitRequested) {
      Leave();
      ++visits;
      Enter();
    }
  }

  // Leaves setup through the exit box's "leave without saving", as Escape at the top asks.
  void LeaveWithoutSaving() {
    ConfirmBoxOnOk(ConfirmKind::ExitWithoutSaving);
    RunPasses();
    EXPECT_TRUE(pages::Gui().quitRequested) << "setup was left";
    Leave();
  }
  void LeaveSaving() {
    ConfirmBoxOnOk(ConfirmKind::SaveAndExit);
    RunPasses();
    EXPECT_TRUE(pages::Gui().quitRequested) << "setup was left";
    Leave();
  }
  // What the front end's run lets go of when setup ends, and builds again when it is entered.
  void Leave() {
    AdvancedScreensRelease();
    pages::SpecialRowCopiesRelease();
    engine::HiiParseRelease();
    pages::Gui().quitRequested = false;
  }
  void Enter() {
    ASSERT_TRUE(engine::HiiParseAll().ok());
    Open();
    RunPasses();
  }

  // A box that runs a loop of its own (the profile page's "Unable to launch" among them) waits for
  // its answer inside one event: the walk gives it Enter, as the user would.
  void AnswerBoxesThatWait() {
    machine().Schedule(fw::Milliseconds(kAnswerAfterMs), [this] {
      if (toolkit::CApplication::Exists() && toolkit::CApplication::Instance().ModalActive())
        machine().PressKey(0, u'\r');
      AnswerBoxesThatWait();
    });
  }

  // The id the next new string of the driver's package gets: it grows with every string added.
  efi::StringId NextStringId() {
    return machine().Hii().Strings().New(engine::EnginePackage(), "en-US", u"probe").value_or(0);
  }
};

TEST_F(SetupWalkTest, ARandomWalkOfKeysClicksAndDragsEndsCleanly) {
  const uint64_t events = testfw::NumberFromEnvironment("VORN_WALK_EVENTS", kDefaultWalkEvents);
  const uint64_t seed = testfw::NumberFromEnvironment("VORN_WALK_SEED", kDefaultWalkSeed);
  std::mt19937_64 random(seed);
  StackPaint();
  Open();
  RunPasses();
  AnswerBoxesThatWait();
  for (uint64_t event = 0; event < events; ++event) {
    const uint64_t started = machine().Now100ns();
    Step(random);
    ASSERT_LE(machine().Now100ns() - started, fw::Milliseconds(kEventBoundMs))
        << "event " << event << " of seed " << seed << " kept the machine busy";
    ASSERT_FALSE(HasFatalFailure()) << "event " << event << " of seed " << seed;
  }
  // The save at the end runs whatever state the walk left; whether it may leave is not asked here.
  ConfirmBoxOnOk(ConfirmKind::SaveAndExit);
  RunPasses();
  const size_t stackUsed = StackUsedSincePaint();
  std::printf("walk: %llu events of seed %llu, %d visits, deepest stack %zu bytes\n",
              static_cast<unsigned long long>(events), static_cast<unsigned long long>(seed), visits, stackUsed);
  EXPECT_LT(stackUsed, kFirmwareStackBytes / 2) << "the deepest path leaves too little of the firmware's stack";
}

TEST_F(SetupWalkTest, EnteringAndLeavingFiftyTimesDoesNotGrowThePoolOrTheStrings) {
  constexpr int kRounds = 50;
  constexpr int kWarmRounds = 5;  // caches and first-use tables fill in the first rounds
  size_t warmBlocks = 0, warmBytes = 0;
  efi::StringId warmStrings = 0;
  for (int round = 0; round < kRounds; ++round) {
    if (round == 0) {
      Open();  // the fixture parsed the forms
      RunPasses();
    } else {
      Enter();
    }
    Press(efi::scan::kRight);
    Press(efi::scan::kDown);
    if (round == kRounds - 1)
      LeaveSaving();
    else
      LeaveWithoutSaving();
    if (round == kWarmRounds) {
      warmBlocks = machine().Pool().LiveBlocks();
      warmBytes = machine().Pool().LiveBytes();
      warmStrings = NextStringId();
    }
  }
  // Each probe adds one string; anything beyond them was added by setup itself.
  const int probes = 1;
  EXPECT_LE(machine().Pool().LiveBlocks(), warmBlocks + probes) << "pool blocks left behind by each visit";
  EXPECT_LE(machine().Pool().LiveBytes(), warmBytes + 4096) << "pool bytes left behind by each visit";
  EXPECT_LE(NextStringId(), warmStrings + probes) << "strings added by each visit";
}

}  // namespace
}  // namespace vorn::features::test
