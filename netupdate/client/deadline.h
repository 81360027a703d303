// A time limit for the client's polling loops: a one-shot firmware timer whose notification only
// sets a flag that the loop reads between polls.
#pragma once

#include "platform/services/firmware.h"

namespace vorn::net {

class Deadline {
 public:
  // A timer not yet armed.
  static Result<Deadline> Create();
  Deadline(Deadline&&) = default;
  Deadline& operator=(Deadline&&) = default;

  // Starts (or restarts) the limit; the flag clears.
  Result<void> Arm(uint64_t after100ns);
  bool Expired() const { return *expired_; }

 private:
  Deadline() = default;
  // Behind a pointer, so that the notification's context stays put when the Deadline moves.
  std::unique_ptr<volatile bool> expired_;
  fw::EventHandle timer_;
};

// The firmware's 100 ns units.
constexpr uint64_t Seconds(uint64_t s) { return s * 10'000'000; }

}  // namespace vorn::net
