// The board's simulated registers: the setup driver's memory-mapped and PCI-configuration accesses
// reach this through the board register protocol, never the emulator's own address space. It holds
// the fan headers' control block (each write traced) and an ECAM range where only the simulated
// memory controller's functions answer.
#pragma once

#include <array>
#include <cstdint>

#include "platform/base/result.h"
#include "platform/uefi/protocols/board_registers.h"

namespace vorn::board {

class RegisterSimulation {
 public:
  // Answers an access; EFI_UNSUPPORTED for an address outside the simulated ranges.
  efi::Status Read(uint64_t address, efi::RegisterWidth width, uint32_t& value) const;
  efi::Status Write(uint64_t address, efi::RegisterWidth width, uint32_t value);

  uint32_t FanHeaderControl(uint64_t offset) const;

 private:
  static constexpr size_t kFanHeaderDwords = 4;
  std::array<uint32_t, kFanHeaderDwords> fanHeaderControl_{};
};

// Installs the board register protocol over one simulation, for as long as the board runs.
Result<void> RegisterSimulationInstall();
RegisterSimulation& BoardRegisters();

}  // namespace vorn::board
