// Hardware access behind one seam: I/O ports, MSRs, memory-mapped registers and PCI configuration
// through ECAM. The firmware build reaches the real processor; the board and the host tests install
// a simulation so that no test touches a real address. (The library guard alone masks interrupts
// and moves FS on the processor itself, platform/hw/x86.h: a simulation must never stand in there.)
#pragma once

#include <cstdint>

namespace vorn::hw {

// The four registers CPUID answers with.
struct CpuidResult {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

class Hardware {
 public:
  virtual ~Hardware() = default;

  // The processor's identification; a simulation that does not model it answers zeros.
  virtual CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) {
    (void)leaf;
    (void)subleaf;
    return {};
  }

  virtual uint8_t In8(uint16_t port) = 0;
  virtual void Out8(uint16_t port, uint8_t value) = 0;
  virtual uint32_t In32(uint16_t port) = 0;
  virtual void Out32(uint16_t port, uint32_t value) = 0;

  virtual uint64_t ReadMsr(uint32_t index) = 0;
  virtual void WriteMsr(uint32_t index, uint64_t value) = 0;

  virtual uint8_t MmioRead8(uint64_t address) = 0;
  virtual uint32_t MmioRead32(uint64_t address) = 0;
  virtual void MmioWrite8(uint64_t address, uint8_t value) = 0;
  virtual void MmioWrite32(uint64_t address, uint32_t value) = 0;
};

// The hardware in use: the processor's own in the firmware build, a simulation when one is installed.
Hardware& Current();
// Installs a simulation (null restores the default). Returns the previous one.
Hardware* Install(Hardware* replacement);

// PCI configuration space through ECAM at `ecamBase` (a board setting).
struct PciAddress {
  uint8_t bus, device, function;
};
uint32_t PciRead32(uint64_t ecamBase, PciAddress address, uint16_t offset);
void PciWrite32(uint64_t ecamBase, PciAddress address, uint16_t offset, uint32_t value);

}  // namespace vorn::hw
