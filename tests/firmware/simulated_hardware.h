// Hardware for host tests: I/O ports, MSRs and memory-mapped bytes held in maps, installed as the
// hardware seam for the simulation's lifetime. Reads of what was never set give the values a bus
// gives for nothing there (all ones); every write is recorded in order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/hw/hardware.h"

namespace vorn::testfw {

class SimulatedHardware final : public hw::Hardware {
 public:
  SimulatedHardware();
  ~SimulatedHardware() override;
  SimulatedHardware(const SimulatedHardware&) = delete;
  SimulatedHardware& operator=(const SimulatedHardware&) = delete;

  // ---- The scene ------------------------------------------------------------------------------
  // A port that reads its last write unless a value was set for reading.
  void SetPort(uint16_t port, uint8_t value) { ports_[port] = value; }
  void SetMsr(uint32_t index, uint64_t value) { msrs_[index] = value; }
  // What CPUID answers for a leaf (zeros for any other).
  void SetCpuid(uint32_t leaf, hw::CpuidResult result) { cpuid_[leaf] = result; }
  void SetMemory(uint64_t address, const std::vector<uint8_t>& bytes);
  void SetMemory32(uint64_t address, uint32_t value);
  // The configuration dword of a PCI function through ECAM at `ecamBase`.
  void SetPciConfig(uint64_t ecamBase, hw::PciAddress address, uint16_t offset, uint32_t value);

  // ---- What happened --------------------------------------------------------------------------
  // "out 72 84", "msr c0010010 <- 40000", "mem fed40000 <- 01" in order.
  const std::vector<std::string>& Writes() const { return writes_; }
  uint64_t Msr(uint32_t index) const;
  uint8_t Port(uint16_t port) const;

  hw::CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) override;
  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;
  uint32_t In32(uint16_t port) override;
  void Out32(uint16_t port, uint32_t value) override;
  uint64_t ReadMsr(uint32_t index) override;
  void WriteMsr(uint32_t index, uint64_t value) override;
  uint8_t MmioRead8(uint64_t address) override;
  uint32_t MmioRead32(uint64_t address) override;
  void MmioWrite8(uint64_t address, uint8_t value) override;
  void MmioWrite32(uint64_t address, uint32_t value) override;

 private:
  std::map<uint16_t, uint8_t> ports_;
  std::map<uint32_t, uint64_t> msrs_;
  std::map<uint32_t, hw::CpuidResult> cpuid_;
  std::map<uint64_t, uint8_t> memory_;
  std::vector<std::string> writes_;
  hw::Hardware* previous_;
};

}  // namespace vorn::testfw
