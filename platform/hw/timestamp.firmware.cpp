// The processor's time-stamp counter, for the firmware build.
#include "platform/hw/timestamp.h"
#include "platform/hw/x86.h"

namespace vorn::hw {
namespace {

class ProcessorCounter final : public TimestampCounter {
 public:
  uint64_t Read() override { return x86::ReadTimestampCounter(); }
};

}  // namespace

TimestampCounter& DefaultTimestampCounter() {
  static ProcessorCounter counter;
  return counter;
}

}  // namespace vorn::hw
