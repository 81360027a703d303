// The main road whole, through the board's application and the driver's entry on the in-memory
// firmware: power on, POST, DEL, the Advanced mode, a value raised, F10 and Ok, the reset; then a
// second power-on on the same NVRAM keeps the value and boots the disk. The same road with each
// variable write failed in turn, and each pool allocation, ends with an error shown or returned:
// never a crash, a sanitizer report, a false "saved", a hang or a boot order that lost an option.
// The faulted roads run on a machine of three boot options, one hidden and one switched off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tests/driver/power_on.h"
#include "tests/firmware/environment.h"

namespace vorn::driver {
namespace {

using namespace test;

constexpr uint16_t kTuningForm = 10009;
constexpr size_t kCpuRatioOffset = 0x20;
constexpr uint8_t kRaisedRatio = 1;  // one above "Auto", the ratio's default

// The user's part of the road: DEL at the POST wait, the tuning tab, the processor ratio raised,
// F10 and Ok on the summary. Each step waits for the line that shows the one before took effect.
class SaveRoad {
 public:
  bool operator()(PowerOn& on) {
    if (LeavesSetup(on)) return false;
    switch (step_) {
      case Step::PostWait:
        if ((seen_ = on.Find(R"(POST wait)")) < 0) return false;
        on.machine.PressKey(efi::scan::kDelete, 0);
        return Next(Step::SetupShown);
      case Step::SetupShown:
        // The first tab is reported before the setup as a whole.
        if (on.Find(R"(graphical setup shown)", seen_) < 0) return false;
        return Next(Step::TuningTab);
      case Step::TuningTab: {
        std::string form;
        const int shown = LastTab(on, &form);
        if (shown < 0) return false;
        if (std::stoi(form) == kTuningForm) {
          on.machine.PressKey(efi::scan::kDown, 0);
          return Next(Step::RatioRow);
        }
        if (shown != pressedAt_) {
          on.machine.PressKey(efi::scan::kRight, 0);
          pressedAt_ = shown;
        }
        return false;
      }
      case Step::RatioRow: on.machine.PressKey(0, u'+'); return Next(Step::Save);
      case Step::Save:
        seen_ = int(on.Trace().size());
        on.machine.PressKey(efi::scan::kF10, 0);
        return Next(Step::Summary);
      case Step::Summary:
        if (on.Find(R"(save summary of (\d+) changes)", seen_) < 0) return false;
        on.machine.PressKey(0, u'\r');
        return Next(Step::Saved);
      case Step::Saved:
        // A save that did not complete keeps setup open: the user leaves without saving.
        if (on.Find(R"(the save did not complete)", seen_) >= 0) leaving_ = true;
        return false;
    }
    return true;
  }

 private:
  enum class Step { PostWait, SetupShown, TuningTab, RatioRow, Save, Summary, Saved };
  // A step that keeps waiting longer than this gives up the road: a fault took it elsewhere.
  static constexpr uint64_t kStepPatience = fw::Milliseconds(10'000);
  static constexpr uint64_t kLeaveKeyGap = fw::Milliseconds(500);

  bool Next(Step step) {
    step_ = step;
    stepSince_ = 0;
    return false;
  }
  // Escape and Enter in turn leave setup without saving from any screen, box or dialog for the
  // front page, whose "Continue" (the panel after "Enter Setup") boots, and the boot ends the run.
  bool LeavesSetup(PowerOn& on) {
    const uint64_t now = on.machine.Now100ns();
    if (stepSince_ == 0) stepSince_ = now;
    if (!leaving_ && now - stepSince_ > kStepPatience) leaving_ = true;
    if (!leaving_) return false;
    if (const int front = on.Find(R"(front page shown)", frontSeen_); front >= 0) {
      frontSeen_ = front + 1;
      continueKeys_ = 2;
    }
    if (now - lastLeaveKey_ >= kLeaveKeyGap) {
      if (continueKeys_ == 2) {
        on.machine.PressKey(efi::scan::kRight, 0);
      } else if (continueKeys_ == 1) {
        on.machine.PressKey(0, u'\r');
      } else {
        on.machine.PressKey(escapeNext_ ? efi::scan::kEsc : 0, escapeNext_ ? 0 : u'\r');
        escapeNext_ = !escapeNext_;
      }
      if (continueKeys_ > 0) --continueKeys_;
      lastLeaveKey_ = now;
    }
    return true;
  }
  int LastTab(PowerOn& on, std::string* form) {
    int last = -1;
    for (int at = seen_; (at = on.Find(R"(tab of form (\d+) shown)", at, form)) >= 0; ++at) last = at;
    if (last >= 0) on.Find(R"(tab of form (\d+) shown)", last, form);
    return last;
  }

  Step step_ = Step::PostWait;
  int seen_ = 0;
  int pressedAt_ = -1;
  uint64_t stepSince_ = 0;
  bool leaving_ = false;
  bool escapeNext_ = true;
  int frontSeen_ = 0;
  int continueKeys_ = 0;  // Right, then Enter, once the front page is shown
  uint64_t lastLeaveKey_ = 0;
};

bool NoKeys(PowerOn&) { return true; }

TEST(MainRoad, ASettingSavedInSetupIsKeptAtTheNextPowerOnAndTheDiskBoots) {
  Variables nvram;
  {
    PowerOn on(nvram);
    on.Run(SaveRoad{});
    ASSERT_EQ(DxeServices::driverStatus, efi::status::kSuccess);
    ASSERT_GE(on.Find("settings saved, the system resets"), 0) << ::testing::PrintToString(on.Trace());
    ASSERT_EQ(on.machine.Resets().size(), 1u);
    ASSERT_TRUE(on.Setup());
    EXPECT_EQ(on.Setup()->at(kCpuRatioOffset), kRaisedRatio);
    nvram = on.Off();
  }
  PowerOn again(nvram);
  again.Run(NoKeys);
  EXPECT_TRUE(again.Booted()) << ::testing::PrintToString(again.Trace());
  ASSERT_TRUE(again.Setup());
  EXPECT_EQ(again.Setup()->at(kCpuRatioOffset), kRaisedRatio);
  EXPECT_EQ(again.BootOrder().front(), 1);
}

// A fault armed at power-on, by its place in the count of its kind.
enum class Fault { VariableWrite, Allocation };

struct FaultedRoad {
  bool fired = false;        // the fault happened: the road has that many of its kind
  bool saidSaved = false;    // the driver said the settings were saved
  bool shownFailed = false;  // it said the save did not complete
  bool keptEdit = false;     // the next power-on reads the raised ratio
  // The save's summary listed the edit: a row left out of its list takes the keys elsewhere.
  bool changesListed = false;
  bool booted = false;         // the next power-on booted the disk
  bool driverFailed = false;   // the driver's entry gave its error back to the dispatcher
  bool setupRefused = false;   // setup did not open, and its trace says what could not be read
  bool screenRefused = false;  // a screen of setup could not be built, and its trace says so
  std::vector<uint16_t> orderBeforeReset;
  std::vector<uint16_t> order;
  std::vector<std::string> trace;  // the faulted power-on's lines, to say what went on
};

// A boot option of the machine's other two: not started by the road, kept by it.
Bytes8 OtherOption(uint32_t attributes, std::u16string_view description, uint8_t slot) {
  const testfw::DevicePathBytes path = testfw::Path({testfw::PciNode(slot, 0)});
  Bytes8 option(sizeof(uint32_t) + sizeof(uint16_t));
  std::memcpy(option.data(), &attributes, sizeof attributes);
  const auto pathSize = uint16_t(path.size());
  std::memcpy(option.data() + sizeof attributes, &pathSize, sizeof pathSize);
  for (const char16_t unit : description) option.insert(option.end(), {uint8_t(unit), uint8_t(unit >> 8)});
  option.insert(option.end(), {0, 0});
  option.insert(option.end(), path.begin(), path.end());
  return option;
}

// The disk first, then an option the firmware hides from menus and one the user switched off.
constexpr uint32_t kActive = 0x1, kHidden = 0x8;
void ThreeOptions(PowerOn& on) {
  auto& variables = on.machine.Variables();
  variables.Seed(u"Boot0002", efi::kGlobalVariableGuid, kNvBsRt, OtherOption(kActive | kHidden, u"Hidden tool", 5));
  variables.Seed(u"Boot0003", efi::kGlobalVariableGuid, kNvBsRt, OtherOption(0, u"Switched off", 6));
  variables.Seed(u"BootOrder", efi::kGlobalVariableGuid, kNvBsRt, {1, 0, 2, 0, 3, 0});
}

FaultedRoad RunFaulted(Fault fault, uint64_t nth) {
  FaultedRoad road;
  Variables nvram;
  {
    PowerOn on(nvram);
    ThreeOptions(on);
    if (fault == Fault::VariableWrite)
      on.machine.FailVariableWrite(nth);
    else
      on.machine.FailAllocation(nth);
    on.Run(SaveRoad{});
    road.fired =
        fault == Fault::VariableWrite ? !on.machine.Variables().FailureArmed() : !on.machine.Pool().FailureArmed();
    on.machine.FailVariableWrite(0);
    on.machine.FailAllocation(0);
    road.saidSaved = on.Find("settings saved, the system resets") >= 0;
    road.shownFailed = on.Find("the save did not complete") >= 0;
    road.driverFailed = efi::IsError(DxeServices::driverStatus);
    road.setupRefused = on.Find("could not be read") >= 0 && on.Find("no page to show, setup ends") >= 0;
    road.screenRefused = on.Find("a screen could not be built") >= 0;
    road.orderBeforeReset = on.BootOrder();
    std::string changes;
    road.changesListed = on.Find(R"(save summary of (\d+) changes)", 0, &changes) >= 0 && changes != "0";
    road.trace = on.Trace();
    nvram = on.Off();
  }
  PowerOn again(nvram);
  again.Run(NoKeys);
  road.booted = again.Booted();
  road.keptEdit = again.Setup() && again.Setup()->at(kCpuRatioOffset) == kRaisedRatio;
  road.order = again.BootOrder();
  return road;
}

// Every run ends in a save the next power-on reads, or in a failure said: on the save's screen, by
// the driver's entry to the dispatcher, or in the trace of a setup that could not open (it then
// boots) or of a screen of it that could not be built; never a save said that is not there.
// Whatever failed, BootOrder still holds the three options once each, and the next power-on boots the disk.
void ExpectSoundEnd(const FaultedRoad& road, const std::string& what) {
  EXPECT_FALSE(road.saidSaved && road.shownFailed) << what;
  EXPECT_TRUE(road.saidSaved || road.shownFailed || road.driverFailed || road.setupRefused || road.screenRefused)
      << what << ": neither saved nor a failure said; " << ::testing::PrintToString(road.trace);
  for (const auto& order : {road.orderBeforeReset, road.order}) {
    std::vector<uint16_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<uint16_t>{1, 2, 3}))
        << what << ": BootOrder is no longer the three options, " << ::testing::PrintToString(order);
  }
  EXPECT_TRUE(!road.saidSaved || !road.changesListed || road.keptEdit)
      << what << ": said saved, but the value is not there; " << ::testing::PrintToString(road.trace);
  EXPECT_TRUE(road.booted) << what << ": the next power-on did not boot the disk";
}

TEST(MainRoad, EachVariableWriteFailingInTurnEndsInASaveOrAFailureSaid) {
  int saved = 0, failed = 0;
  for (uint64_t nth = 1;; ++nth) {
    const FaultedRoad road = RunFaulted(Fault::VariableWrite, nth);
    if (!road.fired) break;
    ExpectSoundEnd(road, "write " + std::to_string(nth) + " fails");
    saved += road.saidSaved;
    failed += road.shownFailed;
    ASSERT_LT(nth, 500u) << "the road never ends";
  }
  std::printf("writes failed in turn: %d roads saved, %d said the save failed\n", saved, failed);
}

// Every allocation of the road fails in turn when VORN_ROAD_ALLOCATION_STRIDE is 1; by default a
// spread of them, so that the tests stay quick. VORN_ROAD_ALLOCATION_FIRST starts the spread
// elsewhere, so that runs with first 1 to N and stride N share every allocation between them.
TEST(MainRoad, AllocationsFailingInTurnEndInASaveOrAFailureSaid) {
  const uint64_t stride = std::max<uint64_t>(1, testfw::NumberFromEnvironment("VORN_ROAD_ALLOCATION_STRIDE", 97));
  const uint64_t first = std::max<uint64_t>(1, testfw::NumberFromEnvironment("VORN_ROAD_ALLOCATION_FIRST", 1));
  int runs = 0;
  for (uint64_t nth = first;; nth += stride) {
    const FaultedRoad road = RunFaulted(Fault::Allocation, nth);
    if (!road.fired) break;
    ExpectSoundEnd(road, "allocation " + std::to_string(nth) + " fails");
    ++runs;
  }
  std::printf("allocations failed: %d roads, one in %llu from allocation %llu\n", runs,
              static_cast<unsigned long long>(stride), static_cast<unsigned long long>(first));
}

}  // namespace
}  // namespace vorn::driver
