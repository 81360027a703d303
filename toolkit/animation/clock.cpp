#include "toolkit/animation/clock.h"

#include <algorithm>

#include "platform/hw/timestamp.h"
#include "platform/services/firmware.h"

namespace vorn::toolkit {
namespace {

constexpr uint64_t kCalibrationMicroseconds = 1000;
constexpr uint64_t kCalibrationsPerSecond = 1'000'000 / kCalibrationMicroseconds;
constexpr uint64_t kMillisecondsPerSecond = 1000;
constexpr uint64_t kNanosecondsPerSecond = 1'000'000'000;
// The remainder keeps its bits up to this one before it is multiplied (34 bits times a billion
// stays within 64 bits); the rate is shifted alike.
constexpr int kHighestKeptBit = 33;

uint64_t ticksPerSecond = 0;

int HighestBit(uint64_t value) { return 63 - __builtin_clzll(value); }

// counter / rate in `unit`s of a second, without overflow.
uint64_t Scaled(uint64_t counter, uint64_t unit) {
  const uint64_t rate = TscTicksPerSecond();
  const uint64_t whole = counter / rate;
  const uint64_t remainder = counter % rate;
  const int shift = remainder == 0 ? 0 : std::max(0, HighestBit(remainder) - kHighestKeptBit);
  return whole * unit + ((remainder >> shift) * unit) / (rate >> shift);
}

}  // namespace

uint64_t TscTicksPerSecond() {
  if (ticksPerSecond == 0) {
    const uint64_t before = hw::ReadTimestampCounter();
    fw::Stall(kCalibrationMicroseconds);
    const uint64_t after = hw::ReadTimestampCounter();
    // A counter that did not move would divide by zero: count it as one tick a second.
    ticksPerSecond = after > before ? (after - before) * kCalibrationsPerSecond : 1;
  }
  return ticksPerSecond;
}

uint64_t MilliTime(uint64_t counter) { return Scaled(counter, kMillisecondsPerSecond); }
uint64_t MilliTime() { return MilliTime(hw::ReadTimestampCounter()); }
uint64_t CounterToNanoseconds(uint64_t ticks) { return Scaled(ticks, kNanosecondsPerSecond); }
void ForgetClockCalibration() { ticksPerSecond = 0; }

}  // namespace vorn::toolkit
