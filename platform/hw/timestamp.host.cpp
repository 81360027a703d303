// The host build's time-stamp counter: none. Real time must never leak into a host test, so a read
// without the in-memory firmware's counter installed stops the process with a message.
#include <cstdio>
#include <cstdlib>

#include "platform/hw/timestamp.h"

namespace vorn::hw {
namespace {

class NoCounter final : public TimestampCounter {
 public:
  uint64_t Read() override {
    std::fprintf(stderr, "vorn::hw: time-stamp counter read with no simulation installed\n");
    std::abort();
  }
};

}  // namespace

TimestampCounter& DefaultTimestampCounter() {
  static NoCounter none;
  return none;
}

}  // namespace vorn::hw
