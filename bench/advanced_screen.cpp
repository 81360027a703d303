// The Advanced screen's drawing, over the in-memory firmware's 1024 x 768 screen. Prints three
// figures:
//   repaint_vs_memcpy   a full repaint (the whole screen composited from the views' surfaces and
//                       sent to the display) against copying one frame, the best of several
//                       rounds of each;
//   focus_move_percent  the share of the screen's pixels sent by Blt for one row's focus move,
//                       until its animation has ended;
//   idle_pixels         the pixels sent in an idle second, with the wall clock and the sensors
//                       held still.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/board_sensors.h"
#include "tests/features/advanced_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace vorn;

constexpr int kRounds = 20;
constexpr uint64_t kSettleMs = 3000;
constexpr uint64_t kFocusMoveMs = 1000;
constexpr uint64_t kIdleMs = 1000;
constexpr size_t kScreenPixels = size_t(1024) * 768;

// A wall clock that stands at one moment, so that the header's clock has nothing new to show.
efi::Status EFIAPI StillTime(efi::Time* time, efi::TimeCapabilities* capabilities) {
  if (time == nullptr) return efi::status::kInvalidParameter;
  *time = efi::Time{.year = 2026, .month = 6, .day = 15, .hour = 10, .minute = 30, .second = 0};
  if (capabilities != nullptr) *capabilities = efi::TimeCapabilities{};
  return efi::status::kSuccess;
}

// Sensors that read the same each time.
struct StillSensors {
  static int32_t EFIAPI Temperature(uint32_t) { return 450; }
  static int32_t EFIAPI Voltage(uint32_t) { return 1200; }
  static int32_t EFIAPI Fan(uint32_t) { return 1500; }
};

class AdvancedBench final : public features::test::AdvancedTest {
 public:
  AdvancedBench() {
    fw::Runtime().GetTime = StillTime;
    efi::Handle handle = nullptr;
    machine().Install(&handle, efi::kHwMonitorProtocolGuid, &monitor_);
    toolkit::CWindowManager& windows = toolkit::CWindowManager::Instance();
    windows.SetNotifySlots(
        app().AddNotifyHandler(windows, toolkit::NotifyKind::kRender, toolkit::CWindowManager::kRenderArgument),
        app().AddNotifyHandler(windows, toolkit::NotifyKind::kComposite, toolkit::CWindowManager::kCompositeArgument));
    Open();
    RunPasses(kSettleMs);
  }
  void TestBody() override {}

  double BestRepaintSeconds() {
    toolkit::CWindowManager& windows = toolkit::CWindowManager::Instance();
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
      const auto start = Clock::now();
      windows.InvalidateScreen();
      windows.Render();
      windows.CompositeAndFlush();
      best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
  }

  double FocusMovePercent() {
    machine().Screen().ClearCounts();
    machine().PressKey(efi::scan::kDown, 0);
    RunPasses(kFocusMoveMs);
    return 100.0 * double(machine().Screen().PixelsSent()) / double(kScreenPixels);
  }

  uint64_t IdlePixels() {
    machine().Screen().ClearCounts();
    RunPasses(kIdleMs);
    return machine().Screen().PixelsSent();
  }

 private:
  efi::HwMonitorProtocol monitor_{StillSensors::Temperature, StillSensors::Voltage, StillSensors::Fan};
};

double BestFrameCopySeconds() {
  std::vector<uint32_t> from(kScreenPixels, 0x00336699), to(kScreenPixels);
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    from[size_t(round)] = uint32_t(round);  // keeps the copy from being folded away
    const auto start = Clock::now();
    std::memcpy(to.data(), from.data(), kScreenPixels * sizeof(uint32_t));
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    if (to[size_t(round)] != uint32_t(round)) return -1;
  }
  return best;
}

}  // namespace

int main() {
  double repaint = 0;
  double focus = 0;
  uint64_t idle = 0;
  {
    AdvancedBench bench;
    repaint = bench.BestRepaintSeconds();
    idle = bench.IdlePixels();
    focus = bench.FocusMovePercent();
  }
  const double copy = BestFrameCopySeconds();
  if (copy <= 0 || ::testing::Test::HasFailure()) {
    std::fprintf(stderr, "advanced_screen: the screen could not be measured\n");
    return 1;
  }
  std::printf("repaint_vs_memcpy %.1f\n", repaint / copy);
  std::printf("focus_move_percent %.1f\n", focus);
  std::printf("idle_pixels %llu\n", static_cast<unsigned long long>(idle));
  return 0;
}
