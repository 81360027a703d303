// The board's sources of the monitor readings: the processor and memory figures (the real
// processor name from CPUID and the real memory size from the memory map, the frequencies
// simulated), and simulated sensors, DRAM voltage and memory modules whose readings move a little
// at every read, as a real board's would. They live while the board runs.
#pragma once

#include <string>

#include "platform/base/result.h"
#include "platform/uefi/protocols/board_sensors.h"

namespace vorn::board {

// The processor's brand string (CPUID 0x80000002-0x80000004), blanks trimmed; empty without one.
std::string ProcessorBrand();
// The memory the map describes as RAM, in MB.
uint32_t InstalledMemoryMb();

class BoardSensors {
 public:
  BoardSensors() = default;
  BoardSensors(const BoardSensors&) = delete;
  BoardSensors& operator=(const BoardSensors&) = delete;
  ~BoardSensors();

  Result<void> Install();

 private:
  efi::Handle handle_ = nullptr;
};

}  // namespace vorn::board
