// The processor's time-stamp counter, behind its own seam: the toolkit's millisecond clock counts
// its ticks. The firmware build reads the processor; the in-memory firmware installs a counter
// that follows its virtual clock, so that time in host tests moves only when the firmware's does.
#pragma once

#include <cstdint>

namespace vorn::hw {

class TimestampCounter {
 public:
  virtual uint64_t Read() = 0;

 protected:
  ~TimestampCounter() = default;
};

// The counter in use: the processor's in the firmware build, a simulation when one is installed.
uint64_t ReadTimestampCounter();
// Installs a simulation (null restores the default). Returns the previous one.
TimestampCounter* InstallTimestampCounter(TimestampCounter* replacement);

}  // namespace vorn::hw
