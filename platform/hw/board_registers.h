// Forwards memory-mapped register accesses (and so PCI configuration through ECAM) to the board's
// register protocol when the board provides one; ports, MSRs and CPUID stay with the hardware in
// use. On a board without the protocol nothing changes.
#pragma once

#include "platform/hw/hardware.h"
#include "platform/uefi/protocols/board_registers.h"

namespace vorn::hw {

class BoardRegisterForwarding final : public Hardware {
 public:
  BoardRegisterForwarding(efi::BoardRegistersProtocol& board, Hardware& rest) : board_(board), rest_(rest) {}

  CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) override { return rest_.Cpuid(leaf, subleaf); }
  uint8_t In8(uint16_t port) override { return rest_.In8(port); }
  void Out8(uint16_t port, uint8_t value) override { rest_.Out8(port, value); }
  uint32_t In32(uint16_t port) override { return rest_.In32(port); }
  void Out32(uint16_t port, uint32_t value) override { rest_.Out32(port, value); }
  uint64_t ReadMsr(uint32_t index) override { return rest_.ReadMsr(index); }
  void WriteMsr(uint32_t index, uint64_t value) override { rest_.WriteMsr(index, value); }

  uint8_t MmioRead8(uint64_t address) override;
  uint32_t MmioRead32(uint64_t address) override;
  void MmioWrite8(uint64_t address, uint8_t value) override;
  void MmioWrite32(uint64_t address, uint32_t value) override;

 private:
  efi::BoardRegistersProtocol& board_;
  Hardware& rest_;
};

// Looks for the board's register protocol once and, when it is there, forwards to it. Returns
// whether it did.
bool ForwardToBoardRegisters();
// Stops forwarding (the driver's teardown); the hardware in use before is back.
void StopForwardingToBoardRegisters();

}  // namespace vorn::hw
