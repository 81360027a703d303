// The toolkit's millisecond clock: the processor's time-stamp counter, calibrated once against the
// firmware's microsecond stall. The main loop's timers, the animations and the drag helpers read it.
#pragma once

#include <cstdint>

namespace vorn::toolkit {

// Counter ticks per second, measured on the first call over a 1000-microsecond stall.
uint64_t TscTicksPerSecond();
// The counter value in milliseconds; the counter now when none is given.
uint64_t MilliTime(uint64_t counter);
uint64_t MilliTime();
// A span of counter ticks in nanoseconds.
uint64_t CounterToNanoseconds(uint64_t ticks);
// The next TscTicksPerSecond measures again (teardown: the next setup starts afresh).
void ForgetClockCalibration();

}  // namespace vorn::toolkit
