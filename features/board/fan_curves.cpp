/*
 * Builds fan records from setup bytes, writes a user's choice back to those bytes and turns curves
 * into fan controller register values. FanState keeps one preset per fan and control type plus a
 * current copy per fan; Load fills them, Apply stores and programs a choice, and SelectControlType
 * swaps the current copy. Duties are held as 0-255 in the records but as percent in "ZFan", so
 * they are converted on each crossing. The register code describes a curve as a start point, a
 * first slope and the change of slope at a second temperature.
 */
#include "features/board/fan_curves.h"

#include <algorithm>

#include "platform/hw/hardware.h"

namespace vorn::features::fans {
namespace {

// Duties in records and registers run from 0 to this value.
constexpr uint32_t kFullDuty = 255;
constexpr uint32_t kManualTopTemperature = 75;
constexpr uint32_t kMinimumGap = 5;  // °C between Manual points
// The two defaults are 20 and 60 percent of full duty: 255 * 0.20 = 51 and 255 * 0.60 = 153.
constexpr uint32_t kDefaultMinimumDutyTypeThree = 51;
constexpr uint32_t kDefaultMinimumDutyTypeTwo = 153;
// The largest value seven bits hold. In eighths of a duty step it means 15.875 steps per °C.
constexpr int32_t kSteepestSlope = 0x7F;
constexpr uint8_t kAutomaticControl = 0x80;
constexpr uint8_t kSegmentEnable = 0x80;
constexpr uint8_t kLatchBit = 0x80;

// Where a fan's bytes lie in "ZFan".
struct ZFanLayout {
  // Point 3 has a single pair of bytes that both control types share, while points 1 and 2 are
  // stored once per type.
  size_t control, profile, t3, d3;
  size_t t2[2], d2[2], t1[2], d1[2];  // [type two]
};
// The second row is the first one moved up by 0x12.
constexpr ZFanLayout kZFan[kFanCount] = {
    {0x00, 0x01, 0x05, 0x06, {0x07, 0x08}, {0x09, 0x0A}, {0x0B, 0x0C}, {0x0D, 0x0E}},
    {0x12, 0x13, 0x17, 0x18, {0x19, 0x1A}, {0x1B, 0x1C}, {0x1D, 0x1E}, {0x1F, 0x20}},
};
constexpr size_t kZFanChassisFanOff = 0x21;

// "ZFanConfig": a Standard curve (T0-T4, D0-D3) per fan and type, then temperature offsets per type.
constexpr size_t kConfigCurveSize = 9;
// Four curves of nine bytes fill offsets 0-35, and the four groups of five offset bytes that
// follow end at 55, which matches kZFanConfigSize.
constexpr size_t kConfigCurve[kFanCount][2] = {{0, 9}, {18, 27}};  // [fan][type two]
constexpr size_t kConfigTurboOffsets[2] = {36, 41};
constexpr size_t kConfigSilentOffsets[2] = {46, 51};

// "SetupHWMFeatures": the detected control type of each fan; 1 means control type 2.
constexpr size_t kHwmDetected[kFanCount] = {0, 2};
// Consulted only when the control byte is FullSpeed or Automatic; an explicit type in "ZFan" wins.
constexpr uint8_t kHwmDetectedTypeTwo = 1;
// "FanCalibrateFlag": which type the calibration was made for.
constexpr uint32_t kCalibratedTypeTwo = 1;
constexpr uint32_t kCalibratedTypeThree = 2;

// Fan controller registers: bank 0 holds a fan's base segment at 0x60 + 8k, bank 2 its second
// segment at 0x10 + 16k.
constexpr uint8_t kBankBase = 0;
constexpr uint8_t kBankSegments = 2;
struct BaseRegisters {
  uint8_t control, startTemperature, endTemperature, startDuty, slope, reserved;
};
struct SegmentRegisters {
  // The numbers in the reserved names are fan 0's register addresses; for fan 1 the same fields
  // lie at 0x23, 0x25 and 0x29.
  uint8_t temperature, slope, reserved13, reserved15, reserved19;
};
BaseRegisters BaseOf(int k) {
  const uint8_t base = uint8_t(0x60 + 8 * k);
  return {base, uint8_t(base + 1), uint8_t(base + 2), uint8_t(base + 3), uint8_t(base + 4), uint8_t(base + 5)};
}
SegmentRegisters SegmentOf(int k) {
  const uint8_t base = uint8_t(0x10 + 16 * k);
  return {base, uint8_t(base + 1), uint8_t(base + 3), uint8_t(base + 5), uint8_t(base + 9)};
}
// The fan number counts from 1 here, so fan index 0 uses register 0x15 and index 1 uses 0x16.
constexpr uint8_t kLatchFanBase = 0x14;  // + fan number
constexpr uint8_t kLatchAll = 0x0A;

// The chassis fan header's control lines, chosen by its control type.
constexpr uint64_t kFanHeaderControlA = 0xFEC30000;
constexpr uint64_t kFanHeaderControlB = 0xFEC30008;
constexpr uint32_t kFanHeaderLine = 1u << 3;

// Changes bit 3 alone and writes the other bits back as they were read.
void SetMmioLine(uint64_t address, bool on) {
  hw::Hardware& io = hw::Current();
  const uint32_t old = io.MmioRead32(address);
  io.MmioWrite32(address, on ? old | kFanHeaderLine : old & ~kFanHeaderLine);
}

uint8_t Low8(int32_t value) { return uint8_t(uint32_t(value) & 0xFF); }
int32_t LimitSlope(int32_t slope) { return std::clamp(slope, int32_t{0}, kSteepestSlope); }
// A segment of no width is a step: the steepest slope, never a division by zero.
int32_t SegmentSlope(uint32_t d0, uint32_t d1, uint32_t t0, uint32_t t1) {
  if (t1 <= t0) return kSteepestSlope;
  return FanSlope(int32_t(d1) - int32_t(d0), int32_t(t1) - int32_t(t0));
}

void ClearSecondSegment(FanRegisters& io, const SegmentRegisters& segment) {
  io.Write(kBankSegments, segment.slope, 0);
  io.Write(kBankSegments, segment.reserved15, 0);
  io.Write(kBankSegments, segment.reserved19, 0);
}

void SetBit(FanRegisters& io, uint8_t bank, uint8_t reg, uint8_t bit, bool on) {
  const uint8_t old = io.Read(bank, reg);
  io.Write(bank, reg, on ? uint8_t(old | bit) : uint8_t(old & ~bit));
}

// Marks the fan's own latch register, then raises and drops the common latch bit as a pulse. It
// has to follow the writes of the curve it is meant to latch.
void Latch(FanRegisters& io, int fanIndex) {
  SetBit(io, kBankBase, uint8_t(kLatchFanBase + fanIndex + 1), kLatchBit, true);
  SetBit(io, kBankBase, kLatchAll, kLatchBit, true);
  SetBit(io, kBankBase, kLatchAll, kLatchBit, false);
}

// Uses points 0 and 1 and reaches full duty at the temperature of point 2, whatever duty the curve
// holds there. For 40/60/70 °C with duties 51 and 102, the slopes are 20 and 122 eighths; the
// segment register gets the difference, 102, with the enable bit: 0xE6.
void ProgramThreePoint(FanRegisters& io, int k, const FanCurve& c) {
  const BaseRegisters base = BaseOf(k);
  const SegmentRegisters segment = SegmentOf(k);
  const int32_t s1 = SegmentSlope(c.d[0], c.d[1], c.t[0], c.t[1]);
  const int32_t s2 = SegmentSlope(c.d[1], kFullDuty, c.t[1], c.t[2]);
  // Clears the enable bit first, so the old second segment is not combined with the new start
  // point and slope. The bit returns once the new segment temperature is in place.
  io.Write(kBankSegments, segment.slope, 0);
  io.Write(kBankBase, base.control, kAutomaticControl);
  io.Write(kBankBase, base.startTemperature, Low8(c.t[0]));
  io.Write(kBankBase, base.endTemperature, Low8(c.t[2]));
  io.Write(kBankBase, base.startDuty, Low8(c.d[0]));
  io.Write(kBankBase, base.slope, Low8(s1) & 0x7F);
  io.Write(kBankBase, base.reserved, 0);
  io.Write(kBankSegments, segment.temperature, Low8(c.t[1]));
  io.Write(kBankSegments, segment.reserved13, 0);
  io.Write(kBankSegments, segment.slope, Low8(s2 - s1) | kSegmentEnable);
  io.Write(kBankSegments, segment.reserved15, 0);
  io.Write(kBankSegments, segment.reserved19, 0);
}

// One straight line from point 0 to full duty at the temperature of point 1. The second segment is
// cleared because an earlier three-point or Manual curve may have left it enabled.
void ProgramTwoPoint(FanRegisters& io, int k, const FanCurve& c) {
  const BaseRegisters base = BaseOf(k);
  io.Write(kBankBase, base.control, kAutomaticControl);
  io.Write(kBankBase, base.startTemperature, Low8(c.t[0]));
  io.Write(kBankBase, base.endTemperature, Low8(c.t[1]));
  io.Write(kBankBase, base.startDuty, Low8(c.d[0]));
  io.Write(kBankBase, base.slope, Low8(SegmentSlope(c.d[0], kFullDuty, c.t[0], c.t[1])) & 0x7F);
  io.Write(kBankBase, base.reserved, 0);
  ClearSecondSegment(io, SegmentOf(k));
}

// Manual runs through points 1-3. Each slope is limited before it is cut to the register's width,
// so that a steep curve stays steep rather than wrapping to a flat one.
void ProgramManual(FanRegisters& io, int k, const FanCurve& c, bool fanOff) {
  const BaseRegisters base = BaseOf(k);
  const SegmentRegisters segment = SegmentOf(k);
  int32_t s1 = LimitSlope(SegmentSlope(c.d[1], c.d[2], c.t[1], c.t[2]));
  const int32_t s2 = LimitSlope(SegmentSlope(c.d[2], c.d[3], c.t[2], c.t[3]));
  int32_t delta = 0;
  // When the first slope is the steeper one, point 2 is bypassed by a single line from point 1 to
  // point 3. With 40/50/70 °C and duties 51/153/204, the slopes 81 and 20 become one slope of 40
  // and a delta of 0.
  if (s1 > s2 && c.t[3] > c.t[1])
    s1 = LimitSlope(SegmentSlope(c.d[1], c.d[3], c.t[1], c.t[3]));
  else
    delta = s2 - s1;
  io.Write(kBankSegments, segment.slope, 0);
  io.Write(kBankBase, base.startTemperature, Low8(c.t[1]));
  io.Write(kBankBase, base.endTemperature, Low8(c.t[3]));
  io.Write(kBankBase, base.startDuty, Low8(c.d[1]));
  // Bit 7 of the slope register is kept as it was read; only the seven slope bits are replaced.
  io.Write(kBankBase, base.slope, uint8_t(io.Read(kBankBase, base.slope) & 0x80) | Low8(s1));
  io.Write(kBankSegments, segment.temperature, Low8(c.t[2]));
  io.Write(kBankSegments, segment.reserved13, 0);
  io.Write(kBankSegments, segment.slope, Low8(delta) | kSegmentEnable);
  io.Write(kBankSegments, segment.reserved15, 0);
  io.Write(kBankSegments, segment.reserved19, 0);
  Latch(io, k);
  // The chassis fan may stop below point 1: its control register then holds the start temperature.
  const bool stopsBelowStart = k == 1 && fanOff;
  // Written last, after the latch, unlike in the other curve forms, where the control register
  // comes first.
  io.Write(kBankBase, base.control, stopsBelowStart ? Low8(c.t[1]) : kAutomaticControl);
}

// The curve starts at duty 255, so there is nothing left to climb; the temperature registers keep
// their values.
void ProgramFullSpeed(FanRegisters& io, int k) {
  const BaseRegisters base = BaseOf(k);
  io.Write(kBankBase, base.control, kAutomaticControl);
  io.Write(kBankBase, base.startDuty, 0xFF);
  ClearSecondSegment(io, SegmentOf(k));
}

// Turbo offsets move a curve earlier; a curve near 0 °C stays at 0 rather than wrapping.
uint32_t Sub(uint32_t value, uint32_t offset) { return value > offset ? value - offset : 0; }

// The record's state before any Load: all duties of the spare curve are 255 because it stands for
// Full Speed. Only the chassis fan with control type 2 is allowed to stop.
FanRecord StaticPreset(uint32_t fanId, bool typeTwo) {
  FanRecord record;
  record.fanId = fanId;
  record.curveMark = uint32_t(typeTwo ? CurveMark::TwoPoint : CurveMark::ThreePoint);
  record.fanOffAllowed = fanId == kChassisFanId && typeTwo ? 1 : 0;
  record.spare = FanCurve{{0, 100, 100, 100, 100}, {kFullDuty, kFullDuty, kFullDuty, kFullDuty, kFullDuty}};
  record.minimumDuty = typeTwo ? kDefaultMinimumDutyTypeTwo : kDefaultMinimumDutyTypeThree;
  return record;
}

}  // namespace

// The pointer leads into the record itself, so it is valid as long as the record is. A value
// outside the enumeration gives null.
FanCurve* CurveFor(FanRecord& record, FanMode which) {
  switch (which) {
    case FanMode::Standard: return &record.standard;
    case FanMode::Silent: return &record.silent;
    case FanMode::Turbo: return &record.turbo;
    case FanMode::Manual: return &record.manual;
    case FanMode::FullSpeed: return &record.spare;
  }
  return nullptr;
}
const FanCurve* CurveFor(const FanRecord& record, FanMode which) {
  return CurveFor(const_cast<FanRecord&>(record), which);
}

// Half the divisor is added before dividing: 50 percent is 127.5 and becomes 128, and
// PercentOfDuty turns 128 back into 50. Each whole percent from 0 to 100 survives the round trip.
uint32_t DutyOfPercent(uint32_t percent) { return (percent * kFullDuty * 2 + 100) / 200; }
uint32_t PercentOfDuty(uint32_t duty) { return (duty * 100 * 2 + kFullDuty) / (2 * kFullDuty); }

// A first pass raises the points from the bottom, a second lowers them from the top. With t0 = 20
// and points 70, 72, 90, 75, the result is 65, 70, 75, 75: points 3 and 4 may coincide.
void FanClampManualCurve(std::array<uint32_t, 5>& t, uint32_t t0) {
  t[0] = t0;
  for (uint32_t i = 1; i < 5; ++i) t[i] = std::max(t[i], t0 + kMinimumGap * (i - 1));
  // Unsigned on purpose: a neighbour below 5 °C leaves the point where it is.
  t[4] = std::min(t[4], kManualTopTemperature);
  // The order matters from here on, since each cap uses the neighbour above after that one has
  // been capped itself.
  t[3] = std::min(t[3], t[4]);
  t[2] = std::min(t[2], t[3] - kMinimumGap);
  t[1] = std::min(t[1], t[2] - kMinimumGap);
}

// Whole steps and the fraction are scaled apart, both truncated toward zero. A rise of 102 over 40
// °C gives 2 * 8 plus 550 / 125 = 4, so 20 eighths, or 2.5 duty steps per °C.
int32_t FanSlope(int32_t rise, int32_t run) {
  if (run == 0) return kSteepestSlope;
  const int32_t thousandths = rise * 1000 / run;
  return (rise / run) * 8 + (thousandths % 1000) / 125;
}

void FanProgram(FanRegisters& registers, int fanIndex, const FanRecord& preset, FanMode mode, bool fanOff) {
  switch (mode) {
    case FanMode::Standard:
    case FanMode::Silent:
    case FanMode::Turbo: {
      const FanCurve& curve = *CurveFor(preset, mode);
      // Any other mark, CpuTwoPoint included, is programmed as a two-point curve.
      if (preset.curveMark == uint32_t(CurveMark::ThreePoint))
        ProgramThreePoint(registers, fanIndex, curve);
      else
        ProgramTwoPoint(registers, fanIndex, curve);
      Latch(registers, fanIndex);
      return;
    }
    // ProgramManual latches by itself, because its control register has to be written after the
    // latch.
    case FanMode::Manual: ProgramManual(registers, fanIndex, preset.manual, fanOff); return;
    case FanMode::FullSpeed: ProgramFullSpeed(registers, fanIndex); return;
  }
}

std::optional<int> FanIndexOf(uint32_t fanId) {
  if (fanId == kCpuFanId) return 0;
  if (fanId == kChassisFanId) return 1;
  return std::nullopt;
}

// Gives usable records before setup bytes are loaded; the current ones start as control type 3.
FanState::FanState() {
  const uint32_t ids[kFanCount] = {kCpuFanId, kChassisFanId};
  for (int fan = 0; fan < kFanCount; ++fan) {
    for (int typeTwo = 0; typeTwo < 2; ++typeTwo) presets_[fan][typeTwo] = StaticPreset(ids[fan], typeTwo);
    current_[fan] = presets_[fan][0];
  }
}

bool FanState::Load(const FanInputs& in) {
  // Both sizes are checked before a record changes, and LoadFan indexes these buffers without
  // further checks.
  if (in.zfan.size() < kZFanSize || in.zfanConfig.size() < kZFanConfigSize) return false;
  for (int fan = 0; fan < kFanCount; ++fan) LoadFan(fan, in);
  return true;
}

void FanState::LoadFan(int fan, const FanInputs& in) {
  const ZFanLayout& z = kZFan[fan];
  const uint8_t control = in.zfan[z.control];
  const bool hwmDetectedTypeTwo = in.hwmFeatures && in.hwmFeatures->size() > kHwmDetected[fan] &&
                                  (*in.hwmFeatures)[kHwmDetected[fan]] == kHwmDetectedTypeTwo;
  // Control 2 selects type two outright and 3 selects type three; 0 and 1 name no type, so the
  // detected one decides.
  const bool typeTwo =
      control == uint8_t(ControlByte::TypeTwo) || (control <= uint8_t(ControlByte::Automatic) && hwmDetectedTypeTwo);
  // A profile byte past Manual (a variable written by another tool or an older layout) names no
  // curve: the fan runs its Standard curve rather than a mode nothing can draw or program.
  const uint32_t stored = in.zfan[z.profile];
  const uint32_t profile = stored <= uint32_t(FanMode::Manual) ? stored : uint32_t(FanMode::Standard);
  // Full Speed is stored in the control byte, not in the profile byte, so control 0 overrides any
  // profile.
  const uint32_t mode = control != uint8_t(ControlByte::FullSpeed) ? profile : uint32_t(FanMode::FullSpeed);

  std::optional<uint32_t> calibrated;
  std::optional<uint8_t> calibratedPercent;
  if (in.calibrateFlags && in.calibrateFlags->size() >= 4 * kFanCount) {
    // Each fan has a four-byte flag, so fan 1 starts at offset 4.
    ByteReader flags(in.calibrateFlags->subspan(4 * fan, 4));
    calibrated = flags.U32().value_or(0);
  }
  if (in.calibrateData && in.calibrateData->size() >= kFanCount) calibratedPercent = (*in.calibrateData)[fan];

  // Both types receive the same mode, so a later change of control type keeps the loaded profile.
  for (int t2 = 0; t2 < 2; ++t2) {
    FanRecord& preset = presets_[fan][t2];
    preset.mode = mode;
    if (fan == 0) {
      preset.curveMark = uint32_t(CurveMark::CpuTwoPoint);
      preset.fanOff = 0;
    } else {
      preset.fanOff = t2 ? in.zfan[kZFanChassisFanOff] : 0;
    }
  }
  FanRecord& chosen = presets_[fan][typeTwo];
  const uint32_t wantedFlag = typeTwo ? kCalibratedTypeTwo : kCalibratedTypeThree;
  // A calibration made for the other control type is ignored. A matching one of 30 percent gives a
  // minimum duty of 77. This has to be settled before the Manual curve below, whose point 0 takes
  // its duty from it.
  if (calibrated == wantedFlag && calibratedPercent)
    chosen.minimumDuty = DutyOfPercent(*calibratedPercent);
  else
    chosen.minimumDuty = typeTwo ? kDefaultMinimumDutyTypeTwo : kDefaultMinimumDutyTypeThree;

  for (int t2 = 0; t2 < 2; ++t2) {
    FanRecord& preset = presets_[fan][t2];
    const Bytes config = in.zfanConfig.subspan(kConfigCurve[fan][t2], kConfigCurveSize);
    FanCurve standard;
    for (int i = 0; i < 5; ++i) standard.t[i] = config[i];
    for (int i = 0; i < 4; ++i) standard.d[i] = config[5 + i];
    standard.d[4] = kFullDuty;
    preset.standard = standard;
    preset.turbo = standard;
    preset.silent = standard;
    for (int i = 0; i < 5; ++i) {
      // The offsets shift temperatures only: Turbo reaches the same duties earlier, Silent later.
      preset.turbo.t[i] = Sub(standard.t[i], in.zfanConfig[kConfigTurboOffsets[t2] + i]);
      preset.silent.t[i] = standard.t[i] + in.zfanConfig[kConfigSilentOffsets[t2] + i];
    }
    FanCurve& manual = preset.manual;
    manual.t = {preset.manualT0, in.zfan[z.t1[t2]], in.zfan[z.t2[t2]], in.zfan[z.t3], kManualTopTemperature};
    manual.d = {preset.minimumDuty, DutyOfPercent(in.zfan[z.d1[t2]]), DutyOfPercent(in.zfan[z.d2[t2]]),
                DutyOfPercent(in.zfan[z.d3]), kFullDuty};
    // The stored bytes may be out of order or too close together, so they are brought into shape
    // before anyone sees the curve.
    FanClampManualCurve(manual.t, preset.manualT0);
  }
  // A copy, taken once the curves are complete; later changes to the preset do not show in the
  // current record by themselves.
  current_[fan] = chosen;
}

// Updates the stored bytes, the preset and the current record before programming. With null
// registers the choice is stored but the fan is left as it runs.
bool FanState::Apply(MutableBytes zfan, FanRegisters* registers, uint32_t fanId, FanMode mode, const FanCurve& manual,
                     CurveMark type, bool fanOff) {
  const auto fan = FanIndexOf(fanId);
  if (!fan || zfan.size() < kZFanSize) return false;
  const ZFanLayout& z = kZFan[*fan];
  if (type == CurveMark::CpuTwoPoint) {
    // The processor fan runs three-point curves once the user has chosen for it.
    type = CurveMark::ThreePoint;
    // Marks the preset so that FanProgram picks the three-point form; the next Load sets
    // CpuTwoPoint again.
    presets_[*fan][0].curveMark = uint32_t(CurveMark::ThreePoint);
  }
  const bool typeTwo = type == CurveMark::TwoPoint;
  FanRecord& preset = presets_[*fan][typeTwo];
  FanRecord& current = current_[*fan];
  if (mode != FanMode::FullSpeed) zfan[z.control] = uint8_t(typeTwo ? ControlByte::TypeTwo : ControlByte::TypeThree);
  current.mode = uint32_t(mode);
  const bool chassisFanOff = *fan == 1 && typeTwo && fanOff;
  if (mode == FanMode::Manual) {
    if (*fan == 1 && typeTwo) {
      zfan[kZFanChassisFanOff] = fanOff;
      current.fanOff = fanOff;
    }
    // Both copies are needed: FanProgram reads the preset, while the current record is the one
    // handed out by Current().
    preset.manual = manual;
    current.manual = manual;
    zfan[z.profile] = uint8_t(FanMode::Manual);
    zfan[z.t1[typeTwo]] = Low8(int32_t(manual.t[1]));
    zfan[z.t2[typeTwo]] = Low8(int32_t(manual.t[2]));
    zfan[z.t3] = uint8_t(std::min(manual.t[3], kManualTopTemperature));
    // The stored duty is raised to the minimum, but the records keep the duty as it was passed in.
    zfan[z.d1[typeTwo]] = uint8_t(PercentOfDuty(std::max(manual.d[1], current.minimumDuty)));
    zfan[z.d2[typeTwo]] = uint8_t(PercentOfDuty(manual.d[2]));
    const uint32_t d3 = PercentOfDuty(manual.d[3]);
    // A top duty below the minimum, or above 100 percent, is stored as 100. With a minimum of 153,
    // a duty of 140 is therefore saved as full speed.
    zfan[z.d3] = uint8_t(manual.d[3] >= current.minimumDuty && d3 <= 100 ? d3 : 100);
  } else if (mode == FanMode::FullSpeed) {
    // Overwrites the control type but leaves the profile byte alone, so the next Load has to take
    // the type from the detected one.
    zfan[z.control] = uint8_t(ControlByte::FullSpeed);
  } else {
    zfan[z.profile] = uint8_t(mode);
  }
  if (registers) FanProgram(*registers, *fan, preset, mode, chassisFanOff);
  return true;
}

// Switches the chassis header's control lines and the current record; "ZFan" and the fan
// controller registers are untouched until Apply runs.
void FanState::SelectControlType(uint32_t fanId, CurveMark type) {
  const auto fan = FanIndexOf(fanId);
  if (!fan) return;
  const bool typeTwo = type == CurveMark::TwoPoint;
  if (*fan == 1) {
    SetMmioLine(kFanHeaderControlA, typeTwo);
    // Line B is cleared for type two and left as it is for type three.
    if (typeTwo) SetMmioLine(kFanHeaderControlB, false);
  }
  // Replaces the whole record, mode and Manual curve included, with what the preset of that type
  // holds.
  current_[*fan] = presets_[*fan][typeTwo];
}

}  // namespace vorn::features::fans
