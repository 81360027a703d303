/*
 * Checks that fan curves become the right controller registers and stored setup bytes. Three
 * layers are tested: FanProgram and its arithmetic against a recording register file, FanState
 * loading its records from byte arrays and writing a choice back through Apply, and a simulated
 * controller whose duty is read after programming. The register classes share the FanRegisters
 * interface, so the programming code runs unchanged over a log or a simulation. FanState tests
 * start with a successful Load, because Apply works on the records and minimum duties it leaves
 * behind.
 */
#include "features/board/fan_curves.h"

#include "board/fan_controller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace vorn::features::fans {
namespace {

// One logged register write. The field order is the order of the braces in the expected tables
// below.
struct Write {
  uint8_t bank, reg, value;
  // Lets EXPECT_EQ compare whole vectors of writes, so a missing, extra or reordered write fails.
  friend bool operator==(const Write&, const Write&) = default;
};
std::ostream& operator<<(std::ostream& out, const Write& w) {
  // The int casts matter: a uint8_t would print as a character. Hex is sticky on a stream, so
  // std::dec puts it back before the next bank number or whatever gtest prints next.
  return out << "{" << int(w.bank) << ", 0x" << std::hex << int(w.reg) << ", 0x" << int(w.value) << std::dec << "}";
}

// A register file that remembers every write in order.
class RecordingRegisters : public FanRegisters {
 public:
  uint8_t Read(uint8_t bank, uint8_t reg) override { return file[bank][reg]; }
  void Write(uint8_t bank, uint8_t reg, uint8_t value) override {
    // Stored as well as logged, so a read-modify-write sequence reads back what it wrote. Any reg
    // fits the 256 columns, but bank must be 0 to 2.
    file[bank][reg] = value;
    writes.push_back({bank, reg, value});
  }
  uint8_t file[3][256] = {};
  // The word struct is needed: inside this class the plain name Write means the method.
  std::vector<struct Write> writes;
};

// Latch of fan n when its latch register and the common one start at 0.
std::vector<Write> Latched(int n) { return {{0, uint8_t(0x14 + n), 0x80}, {0, 0x0A, 0x80}, {0, 0x0A, 0x00}}; }

// Takes the first list by value, so the append works on a copy and a temporary can be passed
// straight in.
std::vector<Write> Join(std::vector<Write> a, const std::vector<Write>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Fills just the curve that belongs to the mode and leaves the other fields at their defaults.
// CurveFor's result is dereferenced, so the mode must be one that has a curve; the Full Speed case
// therefore presets Standard and passes FullSpeed to FanProgram alone.
FanRecord Preset(CurveMark mark, FanCurve curve, FanMode mode) {
  FanRecord record;
  record.curveMark = uint32_t(mark);
  *CurveFor(record, mode) = curve;
  return record;
}

// Slopes are eighths of a duty step per degree, rounded down: 64 over 20 is 3.2, times 8 is 25.6,
// so 25. Fan 2 uses the same layout 8 higher in bank 0 and 0x10 higher in bank 2.
TEST(FanProgram, WritesTheControllerRegistersOfEachCurveForm) {
  struct Case {
    const char* name;
    int fan;
    FanRecord preset;
    FanMode mode;
    bool fanOff;
    std::vector<Write> expected;
  };
  // In the three-point form register 0x11 holds the difference of the slopes, with 0x80 set when
  // the second is not the smaller: 50 - 25 gives 25 | 0x80. Outside Manual the last segment climbs
  // to 255, not to the third duty, hence 127 = 255 - 128. Standard and Turbo write 0x60 or 0x68
  // first, while Manual writes it after the latch; with fan-off it takes point 1's temperature,
  // 40, in place of 0x80.
  const Case cases[] = {
      {"three-point Standard, fan 1", 0,
       Preset(CurveMark::ThreePoint, {{40, 60, 80, 90, 100}, {64, 128, 200, 230, 255}}, FanMode::Standard),
       FanMode::Standard, false,
       // s1 = slope(64 over 20) = 25; s2 = slope(127 over 20) = 50
       Join({{2, 0x11, 0},
             {0, 0x60, 0x80},
             {0, 0x61, 40},
             {0, 0x62, 80},
             {0, 0x63, 64},
             {0, 0x64, 25},
             {0, 0x65, 0},
             {2, 0x10, 60},
             {2, 0x13, 0},
             {2, 0x11, 25 | 0x80},
             {2, 0x15, 0},
             {2, 0x19, 0}},
            Latched(1))},
      {"two-point Turbo, fan 2", 1,
       Preset(CurveMark::TwoPoint, {{30, 70, 80, 90, 100}, {100, 0, 0, 0, 255}}, FanMode::Turbo), FanMode::Turbo, false,
       // slope(155 over 40) = 31
       Join({{0, 0x68, 0x80},
             {0, 0x69, 30},
             {0, 0x6A, 70},
             {0, 0x6B, 100},
             {0, 0x6C, 31},
             {0, 0x6D, 0},
             {2, 0x21, 0},
             {2, 0x25, 0},
             {2, 0x29, 0}},
            Latched(2))},
      {"steep Manual stays steep, fan 1", 0,
       Preset(CurveMark::ThreePoint, {{0, 40, 41, 46, 75}, {51, 51, 83, 255, 255}}, FanMode::Manual), FanMode::Manual,
       false,
       // 32 over 1 is 256 eighths: limited to 0x7F, not cut to 0; 172 over 5 likewise; equal, so delta 0
       Join({{2, 0x11, 0},
             {0, 0x61, 40},
             {0, 0x62, 46},
             {0, 0x63, 51},
             {0, 0x64, 0x7F},
             {2, 0x10, 41},
             {2, 0x13, 0},
             {2, 0x11, 0x80},
             {2, 0x15, 0},
             {2, 0x19, 0}},
            Join(Latched(1), {{0, 0x60, 0x80}}))},
      {"Manual whose first slope is steeper folds into one, fan 2 stopping below point 1", 1,
       Preset(CurveMark::TwoPoint, {{0, 40, 50, 60, 75}, {153, 102, 204, 230, 255}}, FanMode::Manual), FanMode::Manual,
       true,
       // s1 = slope(102 over 10) = 81 > s2 = slope(26 over 10) = 20: s1 = slope(128 over 20) = 51
       Join({{2, 0x21, 0},
             {0, 0x69, 40},
             {0, 0x6A, 60},
             {0, 0x6B, 102},
             {0, 0x6C, 51},
             {2, 0x20, 50},
             {2, 0x23, 0},
             {2, 0x21, 0x80},
             {2, 0x25, 0},
             {2, 0x29, 0}},
            Join(Latched(2), {{0, 0x68, 40}}))},
      {"Full Speed, fan 1",
       0,
       Preset(CurveMark::ThreePoint, {}, FanMode::Standard),
       FanMode::FullSpeed,
       false,
       {{0, 0x60, 0x80}, {0, 0x63, 0xFF}, {2, 0x11, 0}, {2, 0x15, 0}, {2, 0x19, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh register file for each case: Latched expects the latch registers to start at 0, and
    // writes left by an earlier case would break the comparison.
    RecordingRegisters registers;
    FanProgram(registers, c.fan, c.preset, c.mode, c.fanOff);
    EXPECT_EQ(registers.writes, c.expected);
  }
}

TEST(FanProgram, ManualKeepsTheSlopeRegistersTopBitAndNeverDividesByZero) {
  RecordingRegisters registers;
  // Has to be set before programming, since the test is about a bit that was already there: 0x80
  // kept, plus the limited slope 0x7F, gives 0xFF.
  registers.file[0][0x64] = 0x80;
  FanProgram(registers, 0, Preset(CurveMark::ThreePoint, {{0, 40, 40, 40, 75}, {51, 60, 70, 80, 255}}, FanMode::Manual),
             FanMode::Manual, false);
  EXPECT_EQ(registers.file[0][0x64], 0xFF);  // zero-width segments count as the steepest step
}

TEST(FanCurves, SlopesConversionsAndManualClamp) {
  // 5 * 8 / 2 = 20, which is 0x14.
  EXPECT_EQ(FanSlope(5, 2), 0x14);  // 2.5 duty steps a degree
  EXPECT_EQ(FanSlope(20, 1), 160);  // before the limit: the caller limits to 0x7F
  EXPECT_EQ(PercentOfDuty(153), 60u);
  EXPECT_EQ(DutyOfPercent(20), 51u);
  EXPECT_EQ(DutyOfPercent(100), 255u);
  EXPECT_EQ(PercentOfDuty(255), 100u);

  struct Case {
    std::array<uint32_t, 5> in, out;
  };
  // Row one spreads equal points 5 °C apart from the second on. In row two the second point drops
  // from 50 to 35, 5 below its neighbour at 40. In row three the first entry goes back to 0 and
  // both 90 and 99 stop at 75, so the last two points may coincide.
  for (const Case& c : {Case{{0, 0, 0, 0, 0}, {0, 0, 5, 10, 15}}, Case{{0, 50, 40, 60, 75}, {0, 35, 40, 60, 75}},
                        Case{{9, 30, 50, 90, 99}, {0, 30, 50, 75, 75}}}) {
    // The clamp edits its argument in place and the table is const, so it works on a copy.
    auto t = c.in;
    FanClampManualCurve(t, 0);
    EXPECT_EQ(t, c.out);
  }
}

// "ZFan" and "ZFanConfig" bytes of a board with both fans on their defaults.
struct FanBytes {
  std::array<uint8_t, kZFanSize> zfan{};
  std::array<uint8_t, kZFanConfigSize> config{};
  std::array<uint8_t, 7> hwm{};

  FanBytes() {
    // Five temperatures, then four duties. The fifth duty is not stored; Load supplies it as 255.
    const uint8_t curve[9] = {30, 50, 70, 80, 90, 60, 120, 200, 230};
    // Four blocks of nine bytes fill 0 to 35, so either fan with either control type loads the
    // same curve. The offsets follow from byte 36.
    for (size_t base : {0, 9, 18, 27}) std::copy(std::begin(curve), std::end(curve), config.begin() + base);
    for (size_t i = 0; i < 5; ++i) {
      config[36 + i] = config[41 + i] = 10;  // Turbo starts 10 °C earlier
      config[46 + i] = config[51 + i] = 5;   // Silent 5 °C later
    }
    // A fan's bytes span 0x12, so the chassis fan's field offsets are the processor fan's plus
    // 0x12.
    for (size_t fan : {0, 0x12}) {
      zfan[fan + 0] = uint8_t(ControlByte::Automatic);
      zfan[fan + 1] = uint8_t(FanMode::Standard);
      // Manual points as temperature and percent. Point 3 has one byte of each (+5, +6); points 2
      // and 1 have a pair for each value, one byte per control type, and both are seeded alike
      // here.
      zfan[fan + 5] = 60;
      zfan[fan + 6] = 90;
      zfan[fan + 7] = zfan[fan + 8] = 45;
      zfan[fan + 9] = zfan[fan + 0x0A] = 50;
      zfan[fan + 0x0B] = zfan[fan + 0x0C] = 30;
      zfan[fan + 0x0D] = zfan[fan + 0x0E] = 30;
    }
  }
  // The result views this object's arrays, so FanBytes must outlive it. Without withHwm the
  // detection bytes stay unset, which is a different input from detection bytes that are all zero.
  FanInputs Inputs(bool withHwm = false) {
    FanInputs in{zfan, config};
    if (withHwm) in.hwmFeatures = Bytes(hwm);
    return in;
  }
};

TEST(FanState, LoadsModesTypesCurvesAndMinimumDuties) {
  FanBytes bytes;
  // The control byte and the profile disagree on purpose, to show which one decides the mode.
  bytes.zfan[0x12] = uint8_t(ControlByte::FullSpeed);
  bytes.zfan[0x13] = uint8_t(FanMode::Silent);
  FanState state;
  ASSERT_TRUE(state.Load(bytes.Inputs()));

  const FanRecord& cpu = state.Current()[0];
  EXPECT_EQ(cpu.fanId, kCpuFanId);
  EXPECT_EQ(cpu.mode, uint32_t(FanMode::Standard));
  EXPECT_EQ(cpu.curveMark, uint32_t(CurveMark::CpuTwoPoint));
  EXPECT_EQ(cpu.minimumDuty, 51u);  // automatic without the detection bytes: control type 3
  EXPECT_EQ(cpu.standard, (FanCurve{{30, 50, 70, 80, 90}, {60, 120, 200, 230, 255}}));
  // The Standard temperatures less the Turbo offset of 10: 30 becomes 20 and 90 becomes 80. Silent
  // adds 5 instead.
  EXPECT_EQ(cpu.turbo.t, (std::array<uint32_t, 5>{20, 40, 60, 70, 80}));
  EXPECT_EQ(cpu.silent.t, (std::array<uint32_t, 5>{35, 55, 75, 85, 95}));
  // Percent turns into duty rounded to the nearest step: 30 % is 76.5 and gives 77, 50 % is 127.5
  // and gives 128.
  EXPECT_EQ(cpu.manual, (FanCurve{{0, 30, 45, 60, 75}, {51, 77, 128, 230, 255}}));
  EXPECT_EQ(cpu.spare.d[0], 255u);

  const FanRecord& chassis = state.Current()[1];
  EXPECT_EQ(chassis.mode, uint32_t(FanMode::FullSpeed));  // control byte 0, whatever the profile
  EXPECT_EQ(chassis.curveMark, uint32_t(CurveMark::ThreePoint));

  // Detected type two with calibration for it: the type-two preset and the calibrated duty.
  bytes.hwm[2] = 1;
  bytes.zfan[0x12] = uint8_t(ControlByte::Automatic);
  // 0x12 + 0x0F, the chassis fan's stop choice, which comes back as fanOff below.
  bytes.zfan[0x21] = 1;
  const uint8_t flags[8] = {0, 0, 0, 0, 1, 0, 0, 0}, data[2] = {0, 40};
  FanInputs in = bytes.Inputs(true);
  in.calibrateFlags = Bytes(flags);
  in.calibrateData = Bytes(data);
  ASSERT_TRUE(state.Load(in));
  EXPECT_EQ(state.Current()[1].curveMark, uint32_t(CurveMark::TwoPoint));
  // 40 % of 255, from the second calibration byte.
  EXPECT_EQ(state.Current()[1].minimumDuty, 102u);
  EXPECT_EQ(state.Current()[1].fanOffAllowed, 1);
  EXPECT_EQ(state.Current()[1].fanOff, 1);
  // The Silent profile stored earlier takes effect now that the control byte no longer says Full
  // Speed.
  EXPECT_EQ(state.Current()[1].mode, uint32_t(FanMode::Silent));

  // A profile byte that names no mode runs the Standard curve, which the chart can draw.
  bytes.zfan[0x01] = 9;
  // Full Speed is chosen by the control byte, so as a profile value it counts as unknown too.
  bytes.zfan[0x13] = uint8_t(FanMode::FullSpeed);
  ASSERT_TRUE(state.Load(bytes.Inputs()));
  EXPECT_EQ(state.Current()[0].mode, uint32_t(FanMode::Standard));
  EXPECT_EQ(state.Current()[1].mode, uint32_t(FanMode::Standard));
  EXPECT_NE(CurveFor(state.Current()[0], FanMode(state.Current()[0].mode)), nullptr);
}

TEST(FanState, ShortOrMissingVariablesLeaveEverythingAlone) {
  FanBytes bytes;
  FanState state;
  ASSERT_TRUE(state.Load(bytes.Inputs()));
  // A copy, not a reference: it has to keep the state from before the failed loads.
  const FanRecord before = state.Current()[0];
  FanInputs shortZFan = bytes.Inputs();
  shortZFan.zfan = shortZFan.zfan.first(kZFanSize - 1);
  EXPECT_FALSE(state.Load(shortZFan));
  FanInputs shortConfig = bytes.Inputs();
  shortConfig.zfanConfig = shortConfig.zfanConfig.first(10);
  EXPECT_FALSE(state.Load(shortConfig));
  EXPECT_EQ(std::memcmp(&before, &state.Current()[0], sizeof before), 0);
  RecordingRegisters registers;
  // Two separate refusals, a buffer too short for the fan's bytes and then an unknown fan id with
  // a full buffer. Both must come before any register write, which the empty log confirms.
  EXPECT_FALSE(state.Apply(MutableBytes(bytes.zfan).first(4), &registers, kCpuFanId, FanMode::Turbo, {},
                           CurveMark::ThreePoint, false));
  EXPECT_FALSE(state.Apply(bytes.zfan, &registers, 99, FanMode::Turbo, {}, CurveMark::ThreePoint, false));
  EXPECT_TRUE(registers.writes.empty());
}

TEST(FanState, ApplyStoresTheChoiceAndProgramsTheFan) {
  FanBytes bytes;
  FanState state;
  ASSERT_TRUE(state.Load(bytes.Inputs()));
  RecordingRegisters registers;

  // Manual with D3 below the minimum duty: its byte says 100 %.
  const FanCurve manual{{0, 35, 50, 80, 75}, {51, 40, 128, 30, 255}};
  ASSERT_TRUE(state.Apply(bytes.zfan, &registers, kCpuFanId, FanMode::Manual, manual, CurveMark::CpuTwoPoint, false));
  // The automatic setting is replaced by the explicit type that goes with the curve mark.
  EXPECT_EQ(bytes.zfan[0x00], uint8_t(ControlByte::TypeThree));
  EXPECT_EQ(bytes.zfan[0x01], uint8_t(FanMode::Manual));
  EXPECT_EQ(bytes.zfan[0x0B], 35);
  EXPECT_EQ(bytes.zfan[0x07], 50);
  EXPECT_EQ(bytes.zfan[0x05], 75);  // capped
  EXPECT_EQ(bytes.zfan[0x0D], 20);  // D1 raised to the minimum duty 51
  EXPECT_EQ(bytes.zfan[0x09], 50);
  EXPECT_EQ(bytes.zfan[0x06], 100);  // D3 below the minimum
  // The limits apply to the stored bytes only: the record keeps the curve as passed, with 80 °C
  // and duty 30 still in point 3.
  EXPECT_EQ(state.Current()[0].manual, manual);
  EXPECT_EQ(state.Current()[0].mode, uint32_t(FanMode::Manual));
  EXPECT_EQ(registers.file[0][0x61], 35);
  EXPECT_EQ(registers.file[2][0x10], 50);

  // Full Speed keeps the profile byte and clears the control byte.
  ASSERT_TRUE(state.Apply(bytes.zfan, &registers, kChassisFanId, FanMode::FullSpeed, {}, CurveMark::ThreePoint, false));
  EXPECT_EQ(bytes.zfan[0x12], uint8_t(ControlByte::FullSpeed));
  EXPECT_EQ(bytes.zfan[0x13], uint8_t(FanMode::Standard));
  // The chassis fan's counterpart of 0x63, 8 higher.
  EXPECT_EQ(registers.file[0][0x6B], 0xFF);

  // Without the fan I/O protocol the choice is still stored.
  ASSERT_TRUE(state.Apply(bytes.zfan, nullptr, kChassisFanId, FanMode::Turbo, {}, CurveMark::TwoPoint, false));
  EXPECT_EQ(bytes.zfan[0x12], uint8_t(ControlByte::TypeTwo));
  EXPECT_EQ(bytes.zfan[0x13], uint8_t(FanMode::Turbo));
}

// The board's simulated controller behind the same register interface.
class SimulatedRegisters : public FanRegisters {
 public:
  uint8_t Read(uint8_t bank, uint8_t reg) override { return controller.Read(bank, reg); }
  void Write(uint8_t bank, uint8_t reg, uint8_t value) override { controller.Write(bank, reg, value); }
  board::SimulatedFanController controller;
};

TEST(SimulatedFanController, FansFollowTheirProgrammedCurves) {
  SimulatedRegisters io;
  const FanCurve curve{{40, 60, 80, 90, 100}, {64, 128, 200, 230, 255}};
  FanProgram(io, 0, Preset(CurveMark::ThreePoint, curve, FanMode::Standard), FanMode::Standard, false);
  struct Case {
    uint32_t temperature, duty;
  };
  // Within a few duty steps of the curve through (40, 64), (60, 128), (80, 255).
  for (const Case& c : {Case{20, 64}, Case{40, 64}, Case{50, 96}, Case{60, 128}, Case{70, 191}, Case{85, 255}}) {
    SCOPED_TRACE(c.temperature);
    // The tolerance covers slopes cut to whole eighths: at 50 °C, 64 + 10 * 25 / 8 is 95.25,
    // against 96 on the ideal line.
    EXPECT_NEAR(double(io.controller.Duty(0, c.temperature)), double(c.duty), 3.0);
  }

  // A Manual edit shows in the readings; the chassis fan stops below point 1 when allowed to.
  const FanCurve manual{{0, 30, 50, 70, 75}, {153, 102, 153, 230, 255}};
  // Points 1 to 3 are (30, 102), (50, 153) and (70, 230). 25 °C lies below point 1, so the fan
  // stops; 80 °C lies above point 3, where the duty is 255 and no longer 230.
  FanProgram(io, 1, Preset(CurveMark::TwoPoint, manual, FanMode::Manual), FanMode::Manual, true);
  EXPECT_EQ(io.controller.Duty(1, 25), 0u);
  EXPECT_NEAR(double(io.controller.Duty(1, 40)), 127.0, 3.0);
  EXPECT_NEAR(double(io.controller.Duty(1, 60)), 191.0, 3.0);
  EXPECT_EQ(io.controller.Duty(1, 80), 255u);
  EXPECT_NEAR(double(io.controller.Duty(0, 50)), 96.0, 3.0);  // the other fan untouched

  // An empty record is enough, since Full Speed uses no curve. 20 °C is where the earlier curve
  // gave only 64, so the speed read next can't come from the temperature.
  FanProgram(io, 0, {}, FanMode::FullSpeed, false);
  EXPECT_EQ(io.controller.Rpm(0, 20), board::SimulatedFanController::kFullSpeedRpm);
}

}  // namespace
}  // namespace vorn::features::fans
