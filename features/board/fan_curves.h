// The two controlled fan headers: their records (four preset curves, a Manual curve, the mode and
// the minimum duty), built from the "ZFan" and "ZFanConfig" setup bytes, stored back when the user
// applies a choice, and programmed into the fan controller's registers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/base/bytes.h"
#include "platform/uefi/protocols/fan_settings.h"

namespace vorn::features::fans {

inline constexpr uint32_t kCpuFanId = 14;
inline constexpr uint32_t kChassisFanId = 15;
inline constexpr int kFanCount = 2;

// The profile a fan runs; also the fan page's mode buttons.
enum class FanMode : uint32_t { Standard = 0, Silent = 1, Turbo = 2, Manual = 3, FullSpeed = 4 };

// Record word 2: which curve form the record holds, and so which control-type choice the page offers.
enum class CurveMark : uint32_t {
  ThreePoint = 0,   // chassis fan, control type 3
  TwoPoint = 1,     // chassis fan, control type 2
  CpuTwoPoint = 2,  // processor fan: no type choice on the page
};

// The "ZFan" control byte of a fan.
enum class ControlByte : uint8_t { FullSpeed = 0, Automatic = 1, TypeTwo = 2, TypeThree = 3 };

using FanCurve = efi::FanCurve;
using FanRecord = efi::FanRecord;

// The record's curve for the mode (the spare curve for Full Speed).
const FanCurve* CurveFor(const FanRecord& record, FanMode which);
FanCurve* CurveFor(FanRecord& record, FanMode which);

// Duty from percent and back, rounded to nearest as the stored bytes expect.
uint32_t DutyOfPercent(uint32_t percent);
uint32_t PercentOfDuty(uint32_t duty);

// Keeps a Manual curve's temperatures 5 °C apart, starting at `t0`, and at most 75 °C.
void FanClampManualCurve(std::array<uint32_t, 5>& t, uint32_t t0);

// The fan controller's registers, in banks; the board's fan I/O protocol stands behind it.
class FanRegisters {
 public:
  virtual ~FanRegisters() = default;
  virtual uint8_t Read(uint8_t bank, uint8_t reg) = 0;
  virtual void Write(uint8_t bank, uint8_t reg, uint8_t value) = 0;
};

// A slope dD over dT in eighths of a duty step per °C, before any cut to register width.
int32_t FanSlope(int32_t rise, int32_t run);

// Programs fan `fanIndex` (0 or 1) with the preset's curve for the mode.
void FanProgram(FanRegisters& registers, int fanIndex, const FanRecord& preset, FanMode mode, bool fanOff);

// The setup bytes the records come from, as they were found (sizes unchecked here).
struct FanInputs {
  MutableBytes zfan;                    // "ZFan", working cache
  Bytes zfanConfig;                     // "ZFanConfig", working cache
  std::optional<Bytes> hwmFeatures;     // "SetupHWMFeatures"
  std::optional<Bytes> calibrateFlags;  // "FanCalibrateFlag": u32 a fan
  std::optional<Bytes> calibrateData;   // "FanCalibrateData": a percent a fan
};

inline constexpr size_t kZFanSize = 0x22;
inline constexpr size_t kZFanConfigSize = 56;

// Owns the preset and current records for as long as setup runs.
class FanState {
 public:
  FanState();

  // Rebuilds the records from the setup bytes. False (records untouched) when "ZFan" or
  // "ZFanConfig" is missing or short.
  bool Load(const FanInputs& inputs);

  // Stores the choice in "ZFan" and programs the fan when `registers` is there. False when the
  // fan id is unknown or "ZFan" is short.
  bool Apply(MutableBytes zfan, FanRegisters* registers, uint32_t fanId, FanMode mode, const FanCurve& manual,
             CurveMark type, bool fanOff);

  // Reloads the fan's current record from the preset of the type (TwoPoint = control type 2).
  void SelectControlType(uint32_t fanId, CurveMark type);

  // The two current records, adjacent, as the fan-settings protocol publishes them.
  std::array<FanRecord, kFanCount>& Current() { return current_; }
  const FanRecord& Preset(int fanIndex, bool typeTwo) const { return presets_[fanIndex][typeTwo]; }

 private:
  void LoadFan(int fanIndex, const FanInputs& inputs);

  std::array<std::array<FanRecord, 2>, kFanCount> presets_;  // [fan][type two]
  std::array<FanRecord, kFanCount> current_;
};

std::optional<int> FanIndexOf(uint32_t fanId);

}  // namespace vorn::features::fans
