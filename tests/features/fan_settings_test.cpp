#include "features/board/fan_settings.h"

#include <gtest/gtest.h>

#include <array>

#include "board/fan_controller.h"
#include "core/variables/platform_setup_variable.h"
#include "platform/services/firmware.h"
#include "platform/services/variables.h"
#include "tests/firmware/machine.h"

namespace vorn::features::fans {
namespace {

constexpr uint32_t kNonVolatileBoot = 0x3;

class FanSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    for (size_t base : {0, 9, 18, 27}) {
      const uint8_t curve[9] = {30, 50, 70, 80, 90, 60, 120, 200, 230};
      std::copy(std::begin(curve), std::end(curve), config.begin() + base);
    }
    zfan[0x00] = zfan[0x12] = uint8_t(ControlByte::Automatic);
  }
  void TearDown() override { FanSettingsUnpublish(); }

  testfw::Machine machine;
  std::array<uint8_t, kZFanSize> zfan{};
  std::array<uint8_t, kZFanConfigSize> config{};
};

TEST_F(FanSettings, TheRecordsArePublishedOnceAndTheCalibrationIsRead) {
  const uint8_t flags[8] = {2, 0, 0, 0, 0, 0, 0, 0}, data[2] = {40, 0};
  ASSERT_TRUE(fw::VariableWrite(u"FanCalibrateFlag", engine::kPlatformSetupVariableGuid, kNonVolatileBoot, flags).ok());
  ASSERT_TRUE(fw::VariableWrite(u"FanCalibrateData", kFanCalibrateDataGuid, kNonVolatileBoot, data).ok());
  for (int open = 0; open < 3; ++open) ASSERT_TRUE(FanVariablesLoad(zfan, config));
  auto handles = fw::LocateHandles(kFanSettingsProtocolGuid);
  ASSERT_TRUE(handles.ok());
  EXPECT_EQ(handles->size(), 1u);
  auto records = fw::LocateProtocol<FanRecord>(kFanSettingsProtocolGuid);
  ASSERT_TRUE(records.ok());
  EXPECT_EQ((*records)[0].fanId, kCpuFanId);
  EXPECT_EQ((*records)[0].minimumDuty, 102u);  // calibrated for control type 3 at 40 %
  EXPECT_EQ((*records)[1].fanId, kChassisFanId);
  EXPECT_EQ((*records)[1].minimumDuty, 51u);
  EXPECT_FALSE(FanVariablesLoad(MutableBytes(zfan).first(8), config));
}

TEST_F(FanSettings, ApplyingProgramsTheBoardsFanAndWorksWithoutOne) {
  ASSERT_TRUE(FanVariablesLoad(zfan, config));
  const FanCurve manual{{0, 30, 50, 70, 75}, {51, 102, 153, 230, 255}};
  EXPECT_TRUE(FanApplySettings(zfan, kCpuFanId, FanMode::Manual, manual, CurveMark::CpuTwoPoint, false));
  EXPECT_EQ(zfan[0x01], uint8_t(FanMode::Manual));  // no fan I/O protocol: stored all the same

  ASSERT_TRUE(board::FanIoInstall().ok());
  EXPECT_TRUE(FanApplySettings(zfan, kCpuFanId, FanMode::Manual, manual, CurveMark::CpuTwoPoint, false));
  EXPECT_EQ(board::FanController().Read(0, 0x61), 30);
  EXPECT_NEAR(double(board::FanController().Duty(0, 60)), 191.0, 3.0);
  EXPECT_TRUE(FanApplySettings(zfan, kCpuFanId, FanMode::FullSpeed, manual, CurveMark::ThreePoint, false));
  EXPECT_EQ(board::FanController().Duty(0, 20), 255u);
}

}  // namespace
}  // namespace vorn::features::fans
