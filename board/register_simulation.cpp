#include "board/register_simulation.h"

#include <cstdio>

#include "board/board_settings.h"
#include "board/memory_controller.h"
#include "board/trace_route.h"
#include "platform/services/firmware.h"

namespace vorn::board {
namespace {

constexpr uint32_t kNoDevice = 0xFFFFFFFF;
constexpr uint64_t kDwordBytes = 4;

bool Within(uint64_t address, efi::RegisterWidth width, uint64_t base, uint64_t size) {
  const uint64_t bytes = uint64_t(width);
  return address >= base && address - base <= size - bytes;
}

bool ValidWidth(efi::RegisterWidth width) {
  return width == efi::RegisterWidth::Byte || width == efi::RegisterWidth::Dword;
}

// A configuration dword of ECAM: bus, device, function and register from the address.
struct ConfigAddress {
  uint8_t bus, device, function;
  uint16_t offset;
};
ConfigAddress DecodeEcam(uint64_t address) {
  const uint64_t at = address - kEcamBase;
  return {uint8_t(at >> 20), uint8_t((at >> 15) & 0x1F), uint8_t((at >> 12) & 0x7), uint16_t(at & 0xFFC)};
}
constexpr uint8_t kProcessorDevice = 0x18;
bool AtMemoryController(const ConfigAddress& config) { return config.bus == 0 && config.device == kProcessorDevice; }

uint32_t ConfigRead(uint64_t address) {
  const ConfigAddress config = DecodeEcam(address);
  uint32_t value = kNoDevice;
  if (AtMemoryController(config) && !MemoryController().Read(config.function, config.offset, value)) value = kNoDevice;
  return value;
}

void TraceFanHeaderWrite(uint64_t address, uint32_t value) {
  char line[80];
  snprintf(line, sizeof line, "vorn-board: fan header control 0x%08llX set to 0x%08X\n",
           static_cast<unsigned long long>(address), static_cast<unsigned>(value));
  WriteDebugConsole(line);
}

}  // namespace

efi::Status RegisterSimulation::Read(uint64_t address, efi::RegisterWidth width, uint32_t& value) const {
  if (!ValidWidth(width)) return efi::status::kInvalidParameter;
  if (Within(address, width, kFanHeaderControlBase, kFanHeaderControlSize)) {
    const uint64_t offset = address - kFanHeaderControlBase;
    const uint32_t dword = fanHeaderControl_[offset / kDwordBytes];
    value = width == efi::RegisterWidth::Dword ? dword : (dword >> (8 * (offset % kDwordBytes))) & 0xFF;
    return efi::status::kSuccess;
  }
  if (Within(address, width, kEcamBase, kEcamSize)) {
    const uint32_t dword = ConfigRead(address);
    value = width == efi::RegisterWidth::Dword ? dword : (dword >> (8 * (address % kDwordBytes))) & 0xFF;
    return efi::status::kSuccess;
  }
  return efi::status::kUnsupported;
}

efi::Status RegisterSimulation::Write(uint64_t address, efi::RegisterWidth width, uint32_t value) {
  if (!ValidWidth(width)) return efi::status::kInvalidParameter;
  if (Within(address, width, kFanHeaderControlBase, kFanHeaderControlSize)) {
    const uint64_t offset = address - kFanHeaderControlBase;
    uint32_t& dword = fanHeaderControl_[offset / kDwordBytes];
    if (width == efi::RegisterWidth::Dword) {
      dword = value;
    } else {
      const unsigned shift = 8 * unsigned(offset % kDwordBytes);
      dword = (dword & ~(uint32_t{0xFF} << shift)) | ((value & 0xFF) << shift);
    }
    TraceFanHeaderWrite(address, dword);
    return efi::status::kSuccess;
  }
  // Configuration writes to absent devices go nowhere, as on a real bus.
  if (Within(address, width, kEcamBase, kEcamSize)) {
    const ConfigAddress config = DecodeEcam(address);
    if (AtMemoryController(config) && width == efi::RegisterWidth::Dword)
      MemoryController().Write(config.function, config.offset, value);
    return efi::status::kSuccess;
  }
  return efi::status::kUnsupported;
}

uint32_t RegisterSimulation::FanHeaderControl(uint64_t offset) const {
  return fanHeaderControl_[(offset / kDwordBytes) % kFanHeaderDwords];
}

namespace {

struct Installed {
  efi::BoardRegistersProtocol protocol;
  RegisterSimulation simulation;
};

efi::Status EFIAPI ReadRegister(efi::BoardRegistersProtocol*, uint64_t address, efi::RegisterWidth width,
                                uint32_t* value) {
  if (value == nullptr) return efi::status::kInvalidParameter;
  return BoardRegisters().Read(address, width, *value);
}

efi::Status EFIAPI WriteRegister(efi::BoardRegistersProtocol*, uint64_t address, efi::RegisterWidth width,
                                 uint32_t value) {
  return BoardRegisters().Write(address, width, value);
}

Installed& State() {
  static Installed state{{ReadRegister, WriteRegister}, {}};
  return state;
}

}  // namespace

RegisterSimulation& BoardRegisters() { return State().simulation; }

Result<void> RegisterSimulationInstall() {
  efi::Handle handle = nullptr;
  TRY_STATUS(fw::Boot().InstallProtocolInterface(&handle, &efi::kBoardRegistersProtocolGuid, efi::InterfaceType::Native,
                                                 &State().protocol));
  return {};
}

}  // namespace vorn::board
