#include "board/memory_controller.h"

#include "board/forms/board_forms.h"
#include "platform/services/firmware.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/platform_interfaces.h"

namespace vorn::board {
namespace {

constexpr uint8_t kAddressMapFunction = 1, kDramFunction = 2;
constexpr uint16_t kIds = 0x00;
// Address map: which channel the DRAM function's registers show.
constexpr uint16_t kChannelSelect = 0x10C;
constexpr uint32_t kChannelSelectMask = 0x7;
// DRAM function: a rank's base (non-zero when populated), timing register 0, and the indexed
// drive-strength pair, which answers at once with bit 31 set.
constexpr uint16_t kChipSelectBase0 = 0x040;
constexpr uint16_t kTiming0 = 0x200;
constexpr uint16_t kDriveIndex = 0x098, kDriveData = 0x09C;
constexpr uint32_t kDriveReady = 1u << 31;
constexpr uint32_t kRankEnabled = 1;

// Timing register 0: CAS latency, RAS-to-CAS delay, row precharge and row active time, a byte each.
constexpr unsigned kCasShift = 0, kRasToCasShift = 8, kPrechargeShift = 16, kActiveShift = 24;

uint8_t OrModule(uint8_t setting, uint8_t module) { return setting != 0 ? setting : module; }

}  // namespace

void SimulatedMemoryController::Train(const DramTimings& settings) {
  const DramTimings& module = kModuleTimings;
  const uint32_t timing0 = uint32_t(OrModule(settings.casLatency, module.casLatency)) << kCasShift |
                           uint32_t(OrModule(settings.rasToCas, module.rasToCas)) << kRasToCasShift |
                           uint32_t(OrModule(settings.rowPrecharge, module.rowPrecharge)) << kPrechargeShift |
                           uint32_t(OrModule(settings.rowActive, module.rowActive)) << kActiveShift;
  for (Channel& channel : channels_) channel = {.chipSelectBase = kRankEnabled, .timing0 = timing0};
}

bool SimulatedMemoryController::Read(uint8_t function, uint16_t offset, uint32_t& value) const {
  if (function == kAddressMapFunction) {
    value = offset == kIds             ? uint32_t(kAddressMapDeviceId) << 16 | kProcessorVendorId
            : offset == kChannelSelect ? channelSelect_
                                       : 0;
    return true;
  }
  if (function != kDramFunction) return false;
  switch (offset) {
    case kIds: value = uint32_t(kDramControllerDeviceId) << 16 | kProcessorVendorId; break;
    case kChipSelectBase0: value = Selected().chipSelectBase; break;
    case kTiming0: value = Selected().timing0; break;
    case kDriveIndex: value = Selected().driveIndex | kDriveReady; break;
    default: value = 0; break;  // drive-strength data and the fields not simulated read as zero
  }
  return true;
}

bool SimulatedMemoryController::Write(uint8_t function, uint16_t offset, uint32_t value) {
  if (function == kAddressMapFunction) {
    if (offset == kChannelSelect) {
      channelSelect_ = value;
      selectedChannel_ = value & kChannelSelectMask;
    }
    return true;
  }
  if (function != kDramFunction) return false;
  if (offset == kDriveIndex) Selected().driveIndex = value & ~kDriveReady;
  return true;
}

SimulatedMemoryController& MemoryController() {
  static SimulatedMemoryController controller;
  return controller;
}

namespace {

DramTimings SettingsFromSetup() {
  auto setup = fw::VariableReadAlloc(kSetupVariableName, kSetupVariableGuid);
  if (!setup || setup->size <= setup_offset::kTras) return {};
  const uint8_t* bytes = setup->data.get();
  return {bytes[setup_offset::kCasLatency], bytes[setup_offset::kTrcd], bytes[setup_offset::kTrp],
          bytes[setup_offset::kTras]};
}

efi::Status EFIAPI ReadDataPort(efi::PlatformDataPort*, uint32_t index, uint8_t* value) {
  if (value == nullptr) return efi::status::kInvalidParameter;
  *value = index == kBoardTypeRegister ? kBoardTypeTwoChannelController : 0;
  return efi::status::kSuccess;
}

efi::PlatformDataPort dataPort = {ReadDataPort};

}  // namespace

Result<void> MemoryControllerInstall() {
  MemoryController().Train(SettingsFromSetup());
  efi::Handle handle = nullptr;
  return Check(
      fw::Boot().InstallProtocolInterface(&handle, &efi::kPlatformDataPortGuid, efi::InterfaceType::Native, &dataPort));
}

}  // namespace vorn::board
