#include "board/fan_controller.h"

#include <algorithm>

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/fan_io.h"

namespace vorn::board {
namespace {

constexpr uint8_t kBankBase = 0;
constexpr uint8_t kBankSegments = 2;
constexpr uint8_t kAutomaticControl = 0x80;
constexpr uint8_t kSegmentEnable = 0x80;
constexpr uint8_t kSlopeMask = 0x7F;
constexpr int32_t kEighths = 8;
constexpr int32_t kFullDuty = 255;

// Segment slope deltas are 7-bit two's complement beside the enable bit.
int32_t SignedDelta(uint8_t raw) {
  const int32_t low = raw & kSlopeMask;
  return low >= 0x40 ? low - 0x80 : low;
}

efi::Status EFIAPI ReadRegister(uint8_t bank, uint8_t reg, uint8_t* value) {
  if (value == nullptr || bank >= SimulatedFanController::kBanks) return efi::status::kInvalidParameter;
  *value = FanController().Read(bank, reg);
  return efi::status::kSuccess;
}

efi::Status EFIAPI WriteRegister(uint8_t bank, uint8_t reg, uint8_t value) {
  if (bank >= SimulatedFanController::kBanks) return efi::status::kInvalidParameter;
  FanController().Write(bank, reg, value);
  return efi::status::kSuccess;
}

efi::FanIoProtocol protocol = {{}, ReadRegister, WriteRegister};

}  // namespace

// Base segment: from the start temperature at the start duty, rising by the slope (eighths of a
// duty step a degree) to the end temperature, full duty above it. An enabled second segment changes
// the slope from its temperature on. A control value other than automatic is a temperature below
// which the fan stops.
uint32_t SimulatedFanController::Duty(int fan, uint32_t temperature) const {
  const uint8_t base = uint8_t(0x60 + 8 * fan), segment = uint8_t(0x10 + 16 * fan);
  const uint8_t control = Read(kBankBase, base);
  const int32_t start = Read(kBankBase, base + 1), end = Read(kBankBase, base + 2);
  const int32_t startDuty = Read(kBankBase, base + 3);
  const int32_t slope = Read(kBankBase, base + 4) & kSlopeMask;
  const uint8_t second = Read(kBankSegments, segment + 1);
  const int32_t bend = Read(kBankSegments, segment);
  const int32_t t = int32_t(temperature);

  if (control != kAutomaticControl && t < control) return 0;
  if (startDuty == kFullDuty || t > end) return kFullDuty;
  if (t <= start) return uint32_t(startDuty);
  int32_t eighths = slope * (t - start);
  if ((second & kSegmentEnable) != 0 && t > bend) eighths += SignedDelta(second) * (t - bend);
  return uint32_t(std::clamp(startDuty + eighths / kEighths, int32_t{0}, kFullDuty));
}

bool SimulatedFanController::Programmed(int fan) const { return Read(kBankBase, uint8_t(0x60 + 8 * fan)) != 0; }

SimulatedFanController& FanController() {
  static SimulatedFanController controller;
  return controller;
}

Result<void> FanIoInstall() {
  efi::Handle handle = nullptr;
  return Check(
      fw::Boot().InstallProtocolInterface(&handle, &efi::kFanIoProtocolGuid, efi::InterfaceType::Native, &protocol));
}

}  // namespace vorn::board
