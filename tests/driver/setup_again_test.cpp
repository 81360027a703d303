// Setup entered and left fifty times in one power-on, through the driver's own road: the only boot
// option's loader fails, so each time setup is left without saving the boot fails and the driver
// falls back to setup, whose front end built everything again and took everything down at its end.
// After the first rounds the pool must not grow: whatever a visit leaves behind is a leak of the
// front end's teardown.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/services/load_option.h"
#include "tests/driver/power_on.h"

namespace vorn::driver {
namespace {

using namespace test;

constexpr int kRounds = 50;
constexpr int kWarmRounds = 5;  // caches and first-use tables fill in the first rounds
constexpr uint64_t kKeyGap = fw::Milliseconds(300);

// Escape at the top asks whether to leave without saving; Enter says yes and shows the front page,
// whose "Continue" (Right, then Enter) boots. Each visit is counted by the line the front end
// writes when it shows setup, with the pool's live blocks at that moment.
class LeaveEachTime {
 public:
  explicit LeaveEachTime(std::vector<size_t>& blocks) : blocks_(blocks) {}

  bool operator()(PowerOn& on) {
    if (!entered_) {
      if (on.Find("POST wait") < 0) return false;
      on.machine.PressKey(efi::scan::kDelete, 0);
      entered_ = true;
      return false;
    }
    const uint64_t now = on.machine.Now100ns();
    if (now - lastKey_ < kKeyGap) return false;
    const int shown = on.Find("graphical setup shown", seen_);
    if (leaving_ == 0) {
      if (shown < 0) return false;
      seen_ = shown + 1;
      blocks_.push_back(on.machine.Pool().LiveBlocks());
    }
    switch (leaving_) {
      case 0: on.machine.PressKey(efi::scan::kEsc, 0); break;
      case 1: on.machine.PressKey(0, u'\r'); break;
      case 2: {
        const int front = on.Find("front page shown", frontSeen_);
        if (front < 0) return false;
        frontSeen_ = front + 1;
        on.machine.PressKey(efi::scan::kRight, 0);
        break;
      }
      default: on.machine.PressKey(0, u'\r'); break;
    }
    leaving_ = (leaving_ + 1) % 4;
    lastKey_ = now;
    return false;
  }

 private:
  std::vector<size_t>& blocks_;
  bool entered_ = false;
  int seen_ = 0;
  int frontSeen_ = 0;
  int leaving_ = 0;
  uint64_t lastKey_ = 0;
};

TEST(SetupAgain, EnteringAndLeavingFiftyTimesThroughTheFrontEndsTeardownDoesNotGrowThePool) {
  // A loader that fails, on a disk of its own; the order names nothing else.
  const testfw::DevicePathBytes disk = testfw::Path({testfw::PciNode(4, 0)});
  const testfw::DevicePathBytes path = testfw::Path({testfw::PciNode(4, 0), testfw::FilePathNode(u"\\EFI\\fail.efi")});
  Variables nvram;
  nvram.push_back(
      {u"Boot0001", efi::kGlobalVariableGuid, kNvBsRt,
       fw::SerializeLoadOption(fw::load_option_attribute::kActive, u"Broken loader", Bytes(path.data(), path.size()))});
  nvram.push_back({u"BootOrder", efi::kGlobalVariableGuid, kNvBsRt, {1, 0}});
  PowerOn on(nvram);
  on.bound = fw::Milliseconds(uint64_t{30} * 60 * 1000);
  int failedBoots = 0;
  on.machine.Volumes()
      .AddFileSystem(u"BROKEN", disk)
      .WriteFile(u"\\EFI\\fail.efi",
                 on.machine.Images().Register("fail", [&failedBoots](efi::Handle, efi::SystemTable*) {
                   // Once every round is done, the machine is switched off where the boot would have gone.
                   if (++failedBoots > kRounds) throw PowerCut{};
                   return efi::status::kLoadError;
                 }));
  std::vector<size_t> blocks;
  on.Run(LeaveEachTime(blocks));

  ASSERT_GT(int(blocks.size()), kRounds) << "setup was shown " << blocks.size() << " times; "
                                         << ::testing::PrintToString(on.Trace());
  EXPECT_EQ(failedBoots, kRounds + 1) << "each visit was left and the boot tried";
  std::printf("pool blocks in use at visits 1, %d and %d: %zu, %zu, %zu\n", kWarmRounds + 1, kRounds + 1,
              blocks.front(), blocks[kWarmRounds], blocks.back());
  EXPECT_LE(blocks.back(), blocks[kWarmRounds])
      << "pool blocks left behind by the visits: " << ::testing::PrintToString(blocks);
}

}  // namespace
}  // namespace vorn::driver
