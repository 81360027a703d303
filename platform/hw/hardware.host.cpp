// The host build's hardware: none. A test that reaches a port, MSR or register without installing
// a simulation is a faulty test, so the access stops the process with a message naming it.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "platform/hw/hardware.h"

namespace vorn::hw {
namespace {

[[noreturn]] void Refuse(const char* what, uint64_t where) {
  std::fprintf(stderr, "vorn::hw: %s 0x%" PRIx64 " with no simulation installed\n", what, where);
  std::abort();
}

class NoHardware final : public Hardware {
 public:
  uint8_t In8(uint16_t port) override { Refuse("port read", port); }
  void Out8(uint16_t port, uint8_t) override { Refuse("port write", port); }
  uint32_t In32(uint16_t port) override { Refuse("port read", port); }
  void Out32(uint16_t port, uint32_t) override { Refuse("port write", port); }
  uint64_t ReadMsr(uint32_t index) override { Refuse("MSR read", index); }
  void WriteMsr(uint32_t index, uint64_t) override { Refuse("MSR write", index); }
  uint8_t MmioRead8(uint64_t address) override { Refuse("register read", address); }
  uint32_t MmioRead32(uint64_t address) override { Refuse("register read", address); }
  void MmioWrite8(uint64_t address, uint8_t) override { Refuse("register write", address); }
  void MmioWrite32(uint64_t address, uint32_t) override { Refuse("register write", address); }
};

}  // namespace

Hardware& DefaultHardware() {
  static NoHardware none;
  return none;
}

}  // namespace vorn::hw
