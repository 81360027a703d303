// The fan records other drivers read through the fan-settings protocol, and the signal that asks
// the board's fan driver to calibrate its fans: layouts seen from outside.
#pragma once

#include <array>
#include <cstdint>

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kFanSettingsProtocolGuid = {
    0x668A01C6, 0x3A88, 0x4C0A, {0x91, 0x52, 0xA1, 0xB8, 0x3F, 0xB8, 0x41, 0x96}};
// Installed (with a null interface) to ask the board's fan driver to calibrate the fans; it writes
// "FanCalibrateData" and "FanCalibrateFlag" before the installation returns.
inline constexpr Guid kFanOptimizeSignalGuid = {
    0x11E1E16E, 0x6536, 0x45B2, {0xB4, 0xBD, 0x1B, 0xD9, 0x2C, 0x05, 0x16, 0xDC}};
inline constexpr Guid kFanCalibrateDataGuid = {
    0x948343AC, 0xA700, 0x4FAB, {0x91, 0xC1, 0xAC, 0x27, 0xC1, 0x6A, 0x0C, 0xC3}};
inline constexpr Char16 kFanCalibrateDataName[] = u"FanCalibrateData";  // a percent a fan
inline constexpr Char16 kFanCalibrateFlagName[] = u"FanCalibrateFlag";  // a u32 a fan, "Setup" GUID

// "FanCalibrateFlag" values: what the calibration was made for.
inline constexpr uint32_t kFanCalibratedTypeTwo = 1;
inline constexpr uint32_t kFanCalibratedTypeThree = 2;

// Temperatures in °C, then duties in PWM units 0-255.
struct FanCurve {
  std::array<uint32_t, 5> t{};
  std::array<uint32_t, 5> d{};
  friend bool operator==(const FanCurve&, const FanCurve&) = default;
};
static_assert(sizeof(FanCurve) == 40);

struct FanRecord {
  uint32_t fanId = 0;
  uint32_t mode = 0;       // Standard, Silent, Turbo, Manual, Full Speed
  uint32_t curveMark = 0;  // the curve form: three-point, two-point, processor fan's two-point
  uint8_t fanOffAllowed = 0;
  uint8_t fanOff = 0;
  uint8_t reserved[2] = {};
  FanCurve standard, turbo, silent;
  FanCurve spare;  // a straight line at full duty, drawn for Full Speed; never programmed
  FanCurve manual;
  uint32_t manualT0 = 0;
  uint32_t minimumDuty = 0;
};
static_assert(sizeof(FanRecord) == 224);
static_assert(offsetof(FanRecord, fanOff) == 13 && offsetof(FanRecord, manual) == 44 * 4 &&
              offsetof(FanRecord, minimumDuty) == 55 * 4);

}  // namespace efi
