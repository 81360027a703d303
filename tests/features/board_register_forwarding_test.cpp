// The driver's register accesses on the reference board: with the board's register protocol they
// reach the board's simulation (the fan headers' control block, the simulated memory controller
// in an ECAM range otherwise empty); without it they stay with the processor's own hardware.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/forms/board_forms.h"
#include "board/memory_controller.h"
#include "board/register_simulation.h"
#include "features/board/board_registers.h"
#include "features/board/dram_readback.h"
#include "features/board/fan_curves.h"
#include "platform/hw/board_registers.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/simulated_hardware.h"
#include "tests/firmware/variable_store.h"

namespace vorn::features {
namespace {

constexpr uint64_t kFanHeaderControlA = 0xFEC30000;
constexpr uint64_t kFanHeaderControlB = 0xFEC30008;
constexpr uint32_t kFanHeaderLine = 1u << 3;
constexpr uint64_t kTpmRegister = 0xFED40000;
constexpr uint32_t kNoDevice = 0xFFFFFFFF;

// Whether the processor saw a register write at an address beginning with these hex digits
// (its records read "mem fed40000 <- 01", "mem32 fec30000 <- 00000008").
bool WroteMemory(const testfw::SimulatedHardware& processor, const std::string& addressPrefix) {
  const auto& writes = processor.Writes();
  return std::any_of(writes.begin(), writes.end(), [&](const std::string& w) {
    return w.rfind("mem", 0) == 0 && w.find(" " + addressPrefix) == w.find(' ');
  });
}

void SwitchChassisFan(fans::CurveMark type) {
  fans::FanState fans;
  fans.SelectControlType(fans::kChassisFanId, type);
}

TEST(BoardRegisterForwarding, WithoutTheBoardProtocolTheProcessorAnswers) {
  testfw::Machine machine;
  testfw::SimulatedHardware processor;
  EXPECT_FALSE(hw::ForwardToBoardRegisters());
  EXPECT_EQ(&hw::Current(), &processor);
  SwitchChassisFan(fans::CurveMark::TwoPoint);
  EXPECT_TRUE(WroteMemory(processor, "fec30000"));
}

TEST(BoardRegisterForwarding, FanHeaderWritesAndConfigurationReachTheSimulation) {
  testfw::Machine machine;
  testfw::SimulatedHardware processor;
  processor.SetPciConfig(board_registers::kEcamBase, board_registers::kHostBridge, 0, 0x14501022);
  ASSERT_TRUE(board::RegisterSimulationInstall());
  ASSERT_TRUE(hw::ForwardToBoardRegisters());
  EXPECT_TRUE(hw::ForwardToBoardRegisters()) << "a second call keeps the one forwarding";

  board::RegisterSimulation& simulation = board::BoardRegisters();
  hw::Current().MmioWrite32(kFanHeaderControlB, kFanHeaderLine);
  SwitchChassisFan(fans::CurveMark::TwoPoint);
  EXPECT_EQ(simulation.FanHeaderControl(kFanHeaderControlA - kFanHeaderControlA) & kFanHeaderLine, kFanHeaderLine);
  EXPECT_EQ(simulation.FanHeaderControl(kFanHeaderControlB - kFanHeaderControlA) & kFanHeaderLine, 0u);
  SwitchChassisFan(fans::CurveMark::ThreePoint);
  EXPECT_EQ(simulation.FanHeaderControl(0) & kFanHeaderLine, 0u);
  EXPECT_EQ(hw::Current().MmioRead8(kFanHeaderControlA + 1), 0u) << "a byte of the block, from its dword";

  // The simulation has no PCI devices: the modelled host bridge in real memory is never read.
  EXPECT_EQ(board_registers::Read32(board_registers::kHostBridge, 0), kNoDevice);
  board_registers::Write32(board_registers::kHostBridge, board_registers::kSmnIndex, 0x50200);
  EXPECT_FALSE(WroteMemory(processor, "fec3"));
  EXPECT_FALSE(WroteMemory(processor, "f8"));

  // Registers the board does not simulate stay with the processor.
  hw::Current().MmioWrite8(kTpmRegister, 1);
  EXPECT_TRUE(WroteMemory(processor, "fed40000"));

  hw::StopForwardingToBoardRegisters();
  EXPECT_EQ(&hw::Current(), &processor);
}

// The tuning form's read-back boxes on the reference board: its memory controller runs with the
// timings the settings held at power-on, the modules' own where they say Auto, on both channels.
TEST(BoardRegisterForwarding, TheMemoryControllerRunsWithTheTimingsOfTheSettings) {
  testfw::Machine machine;
  testfw::SimulatedHardware processor;
  std::vector<uint8_t> setup(board::kSetupVariableSize, 0);
  setup[board::setup_offset::kCasLatency] = 22;
  setup[board::setup_offset::kTras] = 40;
  machine.Variables().Seed(board::kSetupVariableName, board::kSetupVariableGuid, 7, setup);
  ASSERT_TRUE(board::RegisterSimulationInstall());
  ASSERT_TRUE(board::MemoryControllerInstall());
  ASSERT_TRUE(hw::ForwardToBoardRegisters());

  struct Case {
    uint16_t promptToken;
    std::u16string_view text;
  };
  constexpr Case kCases[] = {
      {1981, u"   22"},  // CAS latency, as set
      {1983, u"   18"},  // RAS-to-CAS delay on Auto: the modules'
      {1985, u"   18"},  // row precharge on Auto
      {1987, u"   40"},  // row active time, as set
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.promptToken);
    ASSERT_EQ(DramReadbackQuery(c.promptToken), ReadbackKind::PerChannel);
    EXPECT_EQ(DramReadbackText(c.promptToken, uint8_t(ReadbackType::ChannelA)), c.text);
    EXPECT_EQ(DramReadbackText(c.promptToken, uint8_t(ReadbackType::ChannelB)), c.text);
  }
  EXPECT_EQ(DramReadbackText(2029, uint8_t(ReadbackType::ChannelA)), u"    0") << "a drive strength answers at once";
  EXPECT_FALSE(WroteMemory(processor, "f8")) << "the processor's own configuration space is never touched";
  hw::StopForwardingToBoardRegisters();
}

}  // namespace
}  // namespace vorn::features
