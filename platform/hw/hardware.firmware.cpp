// The processor's own hardware, for the firmware build.
#include "platform/hw/hardware.h"
#include "platform/hw/x86.h"

namespace vorn::hw {
namespace {

class Processor final : public Hardware {
 public:
  uint8_t In8(uint16_t port) override { return x86::In8(port); }
  void Out8(uint16_t port, uint8_t value) override { x86::Out8(port, value); }
  uint32_t In32(uint16_t port) override { return x86::In32(port); }
  void Out32(uint16_t port, uint32_t value) override { x86::Out32(port, value); }

  uint64_t ReadMsr(uint32_t index) override { return x86::ReadMsr(index); }
  void WriteMsr(uint32_t index, uint64_t value) override { x86::WriteMsr(index, value); }

  CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) override {
    uint32_t registers[4];
    x86::Cpuid(leaf, subleaf, registers);
    return {registers[0], registers[1], registers[2], registers[3]};
  }

  uint8_t MmioRead8(uint64_t address) override { return *Register<uint8_t>(address); }
  uint32_t MmioRead32(uint64_t address) override { return *Register<uint32_t>(address); }
  void MmioWrite8(uint64_t address, uint8_t value) override { *Register<uint8_t>(address) = value; }
  void MmioWrite32(uint64_t address, uint32_t value) override { *Register<uint32_t>(address) = value; }

 private:
  // Firmware maps memory one to one, so a physical register address is its own pointer.
  template <typename T>
  static volatile T* Register(uint64_t address) {
    return reinterpret_cast<volatile T*>(uintptr_t(address));
  }
};

}  // namespace

Hardware& DefaultHardware() {
  static Processor processor;
  return processor;
}

}  // namespace vorn::hw
