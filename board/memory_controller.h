// The board's simulated memory controller: the two-channel controller of the simulated processor,
// as the setup driver's memory read-back reads it through PCI configuration space (its address-map
// and DRAM functions), and the embedded-controller register that names its type. The channels run
// with the timings the memory settings asked for at power-on, or the modules' own where those say
// Auto. Simulated: a real board's memory controller answers the same registers.
#pragma once

#include <array>
#include <cstdint>

#include "board/board_settings.h"
#include "platform/base/result.h"

namespace vorn::board {

class SimulatedMemoryController {
 public:
  static constexpr int kChannels = 2;

  // Programs both channels as memory training would: a setting of 0 (Auto) takes the modules'
  // timing.
  void Train(const DramTimings& settings);

  // A configuration register of bus 0, device 0x18; false for another function.
  bool Read(uint8_t function, uint16_t offset, uint32_t& value) const;
  bool Write(uint8_t function, uint16_t offset, uint32_t value);

 private:
  struct Channel {
    uint32_t chipSelectBase = 0;
    uint32_t timing0 = 0;
    uint32_t driveIndex = 0;
  };
  const Channel& Selected() const { return channels_[selectedChannel_ % kChannels]; }
  Channel& Selected() { return channels_[selectedChannel_ % kChannels]; }

  std::array<Channel, kChannels> channels_{};
  uint32_t channelSelect_ = 0;
  uint32_t selectedChannel_ = 0;
};

// Trains the board's one controller from the "Setup" variable's timings and installs the
// embedded-controller data port that reports its type.
Result<void> MemoryControllerInstall();
SimulatedMemoryController& MemoryController();

}  // namespace vorn::board
