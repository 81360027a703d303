// The board's simulated fan controller: a register file in banks behind the fan I/O protocol, and
// fans that turn at the duty their programmed curve gives for the temperature. Simulated: a real
// board's controller stands behind the same protocol.
#pragma once

#include <array>
#include <cstdint>

#include "platform/base/result.h"

namespace vorn::board {

class SimulatedFanController {
 public:
  static constexpr int kBanks = 3;
  static constexpr int kFans = 2;
  static constexpr uint32_t kFullSpeedRpm = 2400;

  uint8_t Read(uint8_t bank, uint8_t reg) const { return registers_[bank % kBanks][reg]; }
  void Write(uint8_t bank, uint8_t reg, uint8_t value) { registers_[bank % kBanks][reg] = value; }

  // Whether the fan's curve was programmed since power-on (until then it runs on its own).
  bool Programmed(int fan) const;
  // The duty (0-255) the fan's programmed curve gives at a temperature in °C.
  uint32_t Duty(int fan, uint32_t temperature) const;
  uint32_t Rpm(int fan, uint32_t temperature) const { return Duty(fan, temperature) * kFullSpeedRpm / 255; }

 private:
  std::array<std::array<uint8_t, 256>, kBanks> registers_{};
};

// The board's one controller.
SimulatedFanController& FanController();

// Installs the fan I/O protocol over the simulated controller on a new handle.
Result<void> FanIoInstall();

}  // namespace vorn::board
