#include "platform/hw/hardware.h"

namespace vorn::hw {

// The build's own hardware: the processor in the firmware, a refusal on the host.
Hardware& DefaultHardware();

namespace {
Hardware* simulation = nullptr;
}

Hardware& Current() { return simulation != nullptr ? *simulation : DefaultHardware(); }

Hardware* Install(Hardware* replacement) {
  Hardware* previous = simulation;
  simulation = replacement;
  return previous;
}

namespace {

// ECAM: 4 KiB of configuration space per function, functions within devices within buses.
constexpr unsigned kBusShift = 20;
constexpr unsigned kDeviceShift = 15;
constexpr unsigned kFunctionShift = 12;
constexpr uint16_t kConfigSpaceSize = 0x1000;
constexpr uint8_t kDeviceCount = 32;
constexpr uint8_t kFunctionCount = 8;
constexpr uint32_t kNoDevice = 0xFFFFFFFF;

bool Valid(PciAddress address, uint16_t offset) {
  return address.device < kDeviceCount && address.function < kFunctionCount && offset < kConfigSpaceSize &&
         offset % 4 == 0;
}

uint64_t EcamAddress(uint64_t ecamBase, PciAddress address, uint16_t offset) {
  return ecamBase + (uint64_t(address.bus) << kBusShift) + (uint64_t(address.device) << kDeviceShift) +
         (uint64_t(address.function) << kFunctionShift) + offset;
}

}  // namespace

uint32_t PciRead32(uint64_t ecamBase, PciAddress address, uint16_t offset) {
  if (!Valid(address, offset)) return kNoDevice;
  return Current().MmioRead32(EcamAddress(ecamBase, address, offset));
}

void PciWrite32(uint64_t ecamBase, PciAddress address, uint16_t offset, uint32_t value) {
  if (!Valid(address, offset)) return;
  Current().MmioWrite32(EcamAddress(ecamBase, address, offset), value);
}

}  // namespace vorn::hw
