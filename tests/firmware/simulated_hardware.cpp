#include "tests/firmware/simulated_hardware.h"

#include <cstdio>

namespace vorn::testfw {
namespace {

constexpr uint8_t kNothing8 = 0xFF;
constexpr uint64_t kNothing64 = ~uint64_t{0};

std::string Hex(uint64_t value, int digits = 0) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

SimulatedHardware::SimulatedHardware() : previous_(hw::Install(this)) {}
SimulatedHardware::~SimulatedHardware() { hw::Install(previous_); }

void SimulatedHardware::SetMemory(uint64_t address, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) memory_[address + i] = bytes[i];
}

void SimulatedHardware::SetMemory32(uint64_t address, uint32_t value) {
  for (unsigned i = 0; i < 4; ++i) memory_[address + i] = uint8_t(value >> (8 * i));
}

void SimulatedHardware::SetPciConfig(uint64_t ecamBase, hw::PciAddress address, uint16_t offset, uint32_t value) {
  const uint64_t at = ecamBase + (uint64_t(address.bus) << 20) + (uint64_t(address.device) << 15) +
                      (uint64_t(address.function) << 12) + offset;
  SetMemory32(at, value);
}

hw::CpuidResult SimulatedHardware::Cpuid(uint32_t leaf, uint32_t) {
  const auto found = cpuid_.find(leaf);
  return found == cpuid_.end() ? hw::CpuidResult{} : found->second;
}

uint64_t SimulatedHardware::Msr(uint32_t index) const {
  const auto found = msrs_.find(index);
  return found == msrs_.end() ? kNothing64 : found->second;
}

uint8_t SimulatedHardware::Port(uint16_t port) const {
  const auto found = ports_.find(port);
  return found == ports_.end() ? kNothing8 : found->second;
}

uint8_t SimulatedHardware::In8(uint16_t port) { return Port(port); }

void SimulatedHardware::Out8(uint16_t port, uint8_t value) {
  ports_[port] = value;
  writes_.push_back("out " + Hex(port) + " " + Hex(value, 2));
}

uint32_t SimulatedHardware::In32(uint16_t port) { return Port(port); }

void SimulatedHardware::Out32(uint16_t port, uint32_t value) {
  writes_.push_back("out32 " + Hex(port) + " " + Hex(value, 8));
}

uint64_t SimulatedHardware::ReadMsr(uint32_t index) { return Msr(index); }

void SimulatedHardware::WriteMsr(uint32_t index, uint64_t value) {
  msrs_[index] = value;
  writes_.push_back("msr " + Hex(index) + " <- " + Hex(value));
}

uint8_t SimulatedHardware::MmioRead8(uint64_t address) {
  const auto found = memory_.find(address);
  return found == memory_.end() ? kNothing8 : found->second;
}

uint32_t SimulatedHardware::MmioRead32(uint64_t address) {
  uint32_t value = 0;
  for (unsigned i = 0; i < 4; ++i) value |= uint32_t(MmioRead8(address + i)) << (8 * i);
  return value;
}

void SimulatedHardware::MmioWrite8(uint64_t address, uint8_t value) {
  memory_[address] = value;
  writes_.push_back("mem " + Hex(address) + " <- " + Hex(value, 2));
}

void SimulatedHardware::MmioWrite32(uint64_t address, uint32_t value) {
  SetMemory32(address, value);
  writes_.push_back("mem32 " + Hex(address) + " <- " + Hex(value, 8));
}

}  // namespace vorn::testfw
