#include "platform/hw/timestamp.h"

namespace vorn::hw {

// The build's own counter: the processor's in the firmware, a refusal on the host.
TimestampCounter& DefaultTimestampCounter();

namespace {
TimestampCounter* simulation = nullptr;
}

uint64_t ReadTimestampCounter() { return (simulation != nullptr ? *simulation : DefaultTimestampCounter()).Read(); }

TimestampCounter* InstallTimestampCounter(TimestampCounter* replacement) {
  TimestampCounter* previous = simulation;
  simulation = replacement;
  return previous;
}

}  // namespace vorn::hw
