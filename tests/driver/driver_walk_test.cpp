// The whole driver under a seeded random walk of keys, clicks, drags and wheel turns, power-on
// after power-on on the same NVRAM: setup entered by DEL or, some power-ons, straight into the
// update utility; the Advanced mode and every screen its keys and rows open (the dashboard and
// its boot menu, the fan page, the pinned editor, the front page, the USB flash utility and the
// profile page on a drive with a few files, the network update screens on a network whose peers
// stay silent, the text entry and date and time dialogs). Each reset or boot ends a power-on and
// the walk goes on; it ends with no sanitizer report, no misuse of the firmware and no hang, and
// every power-on reached the screen its start leads to and the end of the road it was steered on.
//
// A short walk runs by default; VORN_WALK_EVENTS sets another count and VORN_WALK_SEED another
// seed (the long run is VORN_WALK_EVENTS=100000), VORN_WALK_VERBOSE a line for each power-on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <span>
#include <string>

#include "platform/uefi/setup_variables.h"
#include "tests/driver/power_on.h"
#include "tests/firmware/file_system.h"
#include "tests/firmware/random_walk.h"
#include "tests/firmware/usb_tablet.h"
#include "tests/netupdate/fake_network.h"

namespace vorn::driver {
namespace {

using testfw::WalkKey;

using namespace test;

constexpr uint64_t kDefaultWalkEvents = 400;
// A power-on of the walk that lasts longer than this on the virtual clock hangs.
constexpr uint64_t kPowerOnBound = fw::Milliseconds(uint64_t{10} * 60 * 1000);
constexpr uint64_t kDefaultWalkSeed = 16;
constexpr uint64_t kEventGap = fw::Milliseconds(80);
// After this many events a power-on is left with the leaving keys, so that a walk has many.
constexpr uint64_t kPowerOnEvents = 300;
constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;
// The update request as the network stack's restart leaves it, which the utility clears at its start.
constexpr uint32_t kNvBs = 3;
constexpr const efi::Guid& kEnterUpdateGuid = efi::kUpdateRequestVariableGuid;

// The keys a user reaches for in setup, each F key among them, and a few to type with; Up, Down
// and Enter are drawn twice as often as the others.
constexpr auto kWalkKeys =
    Join(testfw::kArrowKeys, std::array<WalkKey, 2>{{{efi::scan::kUp, 0}, {efi::scan::kDown, 0}}}, testfw::kPageKeys,
         std::array<WalkKey, 3>{{{0, u'\r'}, {0, u'\r'}, {efi::scan::kEsc, 0}}}, testfw::kValueKeys,
         std::array<WalkKey, 2>{{{0, u'a'}, {0, u'\b'}}}, testfw::kFunctionKeys,
         std::array<WalkKey, 2>{{{efi::scan::kDelete, 0}, {efi::scan::kInsert, 0}}});

// Escape closes what is open and goes back to the main page (or asks whether to quit there); F10
// asks whether to save; Enter confirms either. They come in random order: each screen has its
// own way out (Escape twice from a file list, Escape and Enter from the profile page), and a fixed
// cycle of them can go round one screen for good.
constexpr WalkKey kLeaveKeys[] = {{efi::scan::kEsc, 0}, {efi::scan::kF10, 0}, {0, u'\r'}};

// The screens a walk reached, by the lines the driver writes when it shows them.
constexpr const char* kScreenLines[] = {
    "tab of form",
    "dashboard shown",
    "boot menu popup with",
    "fan page shown",
    "pinned items editor shown",
    "front page shown",
    "flash utility shown",
    "profile page shown",
    "network update page shown",
    "page of form",
    "save summary of",
    "graphical setup shown",
    "text entry shown",
    "date and time dialog shown",
};

// A road some power-ons take first, to a screen random input seldom finds: each step's input is
// given (again, up to its tries) until its line is in the trace; a line that does not come leaves
// the rest of the power-on to the walk.
struct RoadStep {
  enum class Input { None, Key, Click } input;
  WalkKey key;
  uint32_t x, y;
  const char* line;  // what shows that the step took
  int tries;
};

constexpr uint32_t kClockX = 128, kClockY = 60;         // the Advanced mode's clock
constexpr uint32_t kInternetX = 671, kInternetY = 399;  // the update method page's internet tile
constexpr uint64_t kStepPatience = fw::Milliseconds(1500);

constexpr RoadStep Await(const char* line) { return {RoadStep::Input::None, {}, 0, 0, line, 1}; }
constexpr RoadStep Press(WalkKey key, const char* line, int tries = 1) {
  return {RoadStep::Input::Key, key, 0, 0, line, tries};
}
constexpr RoadStep ClickAt(uint32_t x, uint32_t y, const char* line) {
  return {RoadStep::Input::Click, {}, x, y, line, 2};
}

// The clock opens the date and time dialog.
constexpr RoadStep kDateTimeRoad[] = {
    Await("graphical setup shown"),
    ClickAt(kClockX, kClockY, "date and time dialog shown"),
};
// The tuning tab's last row opens the profile page; Enter takes the drive, F2 asks for a name.
constexpr RoadStep kProfileRoad[] = {
    Await("graphical setup shown"),
    Press({efi::scan::kRight, 0}, "tab of form 10009 shown", 10),  // the tuning tab
    Press({efi::scan::kEnd, 0}, nullptr),                          // its last row, "O.C. Profile"
    Press({0, u'\r'}, "profile page shown"),
    Press({0, u'\r'}, "profile page lists"),  // the drive
    Press({efi::scan::kF2, 0}, "text entry shown"),
};
// The update utility's internet tile, marked and then taken, opens the network update page.
constexpr RoadStep kNetworkRoad[] = {
    Await("flash utility shown"),
    ClickAt(kInternetX, kInternetY, "update from the internet marked"),
    ClickAt(kInternetX, kInternetY, "network update page shown"),
};

// One walk's events, spread over its power-ons.
class Walk {
 public:
  Walk(uint64_t events, uint64_t seed) : left_(events), random_(seed) {}

  bool Done() const { return left_ == 0; }
  uint64_t PowerOns() const { return powerOns_; }
  const std::map<std::string, int>& Reached() const { return reached_; }

  // A power-on of the walk: some go straight into the update utility, the others wait for POST.
  void PowerOnce(Variables& nvram) {
    ++powerOns_;
    const bool intoUpdate = std::uniform_int_distribution<int>(0, 3)(random_) == 0;
    PowerOn on(nvram);
    on.bound = kPowerOnBound;
    if (intoUpdate) on.machine.Variables().Seed(u"EnterJxUpdate", kEnterUpdateGuid, kNvBs, {1});
    UsbDrive(on.machine);
    net::testing::FakeNetwork network(on.machine);
    entered_ = intoUpdate;
    lastEvent_ = 0;
    eventsHere_ = 0;
    ChooseRoad(intoUpdate);
    const std::span<const RoadStep> road = road_;
    on.Run([this](PowerOn& run) { return Step(run); });
    // What the power-on reached: the screen its start leads to, and the end of its road.
    const int shown = on.Find(intoUpdate ? "flash utility shown" : "graphical setup shown");
    EXPECT_GE(shown, 0) << "power-on " << powerOns_
                        << (intoUpdate ? ": no update utility" : ": DEL did not open setup");
    if (!road.empty() && road.back().line != nullptr) {
      EXPECT_GE(on.Find(road.back().line, shown < 0 ? 0 : shown), 0)
          << "power-on " << powerOns_ << ": its road did not reach \"" << road.back().line << "\"";
    }
    std::string screens;
    for (const char* line : kScreenLines) {
      const bool reached = on.Find(line) >= 0;
      reached_[line] += reached ? 1 : 0;
      if (reached) screens += std::string(screens.empty() ? "" : ", ") + line;
    }
    if (std::getenv("VORN_WALK_VERBOSE") != nullptr)
      std::printf("power-on %llu%s: %llu events left, %llu ms on the clock, %zu lines; %s\n",
                  static_cast<unsigned long long>(powerOns_), intoUpdate ? " into the update utility" : "",
                  static_cast<unsigned long long>(left_),
                  static_cast<unsigned long long>(on.machine.Now100ns() / fw::Milliseconds(1)), on.Trace().size(),
                  screens.c_str());
    std::fflush(stdout);
    nvram = on.Off();
  }

 private:
  // A drive with an image to read, a profile and a folder, as a user's stick holds.
  static void UsbDrive(testfw::Machine& machine) {
    testfw::FileSystemVolume& drive =
        machine.Volumes().AddFileSystem(u"STICK", testfw::Path({testfw::PciNode(0x14, 0), testfw::UsbNode(2, 0)}));
    drive.WriteFile(u"\\BIOS.CAP", std::vector<uint8_t>(4096, 0x5A));
    drive.WriteFile(u"\\PROFILE1.OCP", std::vector<uint8_t>(512, 0x01));
    drive.WriteFile(u"\\NOTES\\README.TXT", std::string("notes"));
  }

  bool Step(PowerOn& on) {
    if (!entered_) {
      if (on.Find("POST wait") < 0) return false;
      on.machine.PressKey(efi::scan::kDelete, 0);
      entered_ = true;
      return false;
    }
    const uint64_t now = on.machine.Now100ns();
    if (!road_.empty()) {
      Steer(on, now);
      return false;
    }
    if (now - lastEvent_ < kEventGap) return false;
    lastEvent_ = now;
    if (left_ == 0 || eventsHere_ == kPowerOnEvents) {
      // The walk or this power-on's share of it is over: the leaving keys in turn end setup with
      // or without a save, and the reset or boot ends the run.
      const WalkKey& key = kLeaveKeys[std::uniform_int_distribution<size_t>(0, std::size(kLeaveKeys) - 1)(random_)];
      on.machine.PressKey(key.scanCode, key.character);
      return false;
    }
    --left_;
    ++eventsHere_;
    Event(on.machine);
    return false;
  }

  // Half the power-ons into the update utility take the network road; a third of the others the
  // profile road and a sixth the date and time road.
  void ChooseRoad(bool intoUpdate) {
    const int roll = std::uniform_int_distribution<int>(0, 5)(random_);
    road_ = {};
    if (intoUpdate && roll < 3)
      road_ = kNetworkRoad;
    else if (!intoUpdate && roll < 2)
      road_ = kProfileRoad;
    else if (!intoUpdate && roll == 2)
      road_ = kDateTimeRoad;
    stepGiven_ = false;
    triesLeft_ = road_.empty() ? 0 : road_.front().tries;
  }

  void Steer(PowerOn& on, uint64_t now) {
    const RoadStep& step = road_.front();
    if (!stepGiven_) {
      // A line awaited with no input may have come already; one an input brings comes after it.
      stepMark_ = step.input == RoadStep::Input::None ? 0 : int(on.Trace().size());
      Give(on.machine, step);
      stepGiven_ = true;
      stepTime_ = now;
      --triesLeft_;
      return;
    }
    const bool took = step.line == nullptr ? now - stepTime_ >= kEventGap : on.Find(step.line, stepMark_) >= 0;
    if (took) {
      road_ = road_.subspan(1);
      stepGiven_ = false;
      triesLeft_ = road_.empty() ? 0 : road_.front().tries;
    } else if (now - stepTime_ >= kStepPatience) {
      if (triesLeft_ > 0)
        stepGiven_ = false;  // the input once more
      else
        road_ = {};  // the road is left to the walk
    }
  }

  static void Give(testfw::Machine& machine, const RoadStep& step) {
    switch (step.input) {
      case RoadStep::Input::None: break;
      case RoadStep::Input::Key: machine.PressKey(step.key.scanCode, step.key.character); break;
      case RoadStep::Input::Click: machine.Tablet().Click(step.x, step.y); break;
    }
  }

  void Event(testfw::Machine& machine) {
    const int roll = std::uniform_int_distribution<int>(0, 19)(random_);
    std::uniform_int_distribution<uint32_t> x(0, kWidth - 1), y(0, kHeight - 1);
    if (roll < 13) {
      const WalkKey& key = kWalkKeys[std::uniform_int_distribution<size_t>(0, std::size(kWalkKeys) - 1)(random_)];
      machine.PressKey(key.scanCode, key.character);
    } else if (roll < 18) {
      machine.Tablet().Click(x(random_), y(random_));
    } else if (roll < 19) {
      machine.Tablet().Drag(x(random_), y(random_), x(random_), y(random_), 4);
    } else {
      machine.Tablet().MoveTo(x(random_), y(random_));
      machine.Tablet().Turn(std::uniform_int_distribution<int>(-3, 3)(random_));
    }
  }

  uint64_t left_;
  std::mt19937_64 random_;
  uint64_t powerOns_ = 0;
  bool entered_ = false;
  uint64_t eventsHere_ = 0;
  uint64_t lastEvent_ = 0;
  std::span<const RoadStep> road_;
  bool stepGiven_ = false;
  int triesLeft_ = 0;
  int stepMark_ = 0;
  uint64_t stepTime_ = 0;
  std::map<std::string, int> reached_;
};

TEST(DriverWalk, ARandomWalkOverEveryScreenEndsCleanly) {
  const uint64_t events = testfw::NumberFromEnvironment("VORN_WALK_EVENTS", kDefaultWalkEvents);
  const uint64_t seed = testfw::NumberFromEnvironment("VORN_WALK_SEED", kDefaultWalkSeed);
  Walk walk(events, seed);
  Variables nvram;
  while (!walk.Done() && !HasFatalFailure()) walk.PowerOnce(nvram);
  std::printf("walk: %llu events of seed %llu over %llu power-ons; power-ons that reached each screen:\n",
              static_cast<unsigned long long>(events), static_cast<unsigned long long>(seed),
              static_cast<unsigned long long>(walk.PowerOns()));
  for (const auto& [line, count] : walk.Reached()) std::printf("  %-28s %d\n", line.c_str(), count);
}

}  // namespace
}  // namespace vorn::driver
