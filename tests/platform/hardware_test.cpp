#include "platform/hw/hardware.h"

#include <gtest/gtest.h>

#include <map>

namespace vorn::hw {
namespace {

// Registers as a map from address to value; ports and MSRs alike.
class FakeHardware final : public Hardware {
 public:
  std::map<uint64_t, uint64_t> cells;
  int accesses = 0;

  uint8_t In8(uint16_t port) override { return uint8_t(Get(port)); }
  void Out8(uint16_t port, uint8_t value) override { Set(port, value); }
  uint32_t In32(uint16_t port) override { return uint32_t(Get(port)); }
  void Out32(uint16_t port, uint32_t value) override { Set(port, value); }
  uint64_t ReadMsr(uint32_t index) override { return Get(index); }
  void WriteMsr(uint32_t index, uint64_t value) override { Set(index, value); }
  uint8_t MmioRead8(uint64_t address) override { return uint8_t(Get(address)); }
  uint32_t MmioRead32(uint64_t address) override { return uint32_t(Get(address)); }
  void MmioWrite8(uint64_t address, uint8_t value) override { Set(address, value); }
  void MmioWrite32(uint64_t address, uint32_t value) override { Set(address, value); }

 private:
  uint64_t Get(uint64_t where) {
    ++accesses;
    return cells.count(where) != 0 ? cells[where] : 0;
  }
  void Set(uint64_t where, uint64_t value) {
    ++accesses;
    cells[where] = value;
  }
};

class Simulated : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = Install(&fake); }
  void TearDown() override { Install(previous_); }
  FakeHardware fake;

 private:
  Hardware* previous_ = nullptr;
};

TEST_F(Simulated, AccessGoesToTheInstalledSimulation) {
  Current().Out8(0x402, 'v');
  Current().WriteMsr(0xC0000100, 0x1234);
  EXPECT_EQ(fake.cells.at(0x402), 'v');
  EXPECT_EQ(Current().ReadMsr(0xC0000100), 0x1234u);
}

TEST_F(Simulated, PciConfigurationAddressesFollowEcam) {
  constexpr uint64_t kEcam = 0xE0000000;
  fake.cells[kEcam + (1u << 20) + (2u << 15) + (3u << 12) + 0x10] = 0xFEDC0000;
  EXPECT_EQ(PciRead32(kEcam, {1, 2, 3}, 0x10), 0xFEDC0000u);
  PciWrite32(kEcam, {0, 31, 7}, 0xFFC, 0xAB);
  EXPECT_EQ(fake.cells.at(kEcam + (31u << 15) + (7u << 12) + 0xFFC), 0xABu);
}

TEST_F(Simulated, PciAccessOutsideAFunctionsSpaceTouchesNothing) {
  struct Case {
    PciAddress address;
    uint16_t offset;
  };
  for (const Case& c : {Case{{0, 32, 0}, 0}, Case{{0, 0, 8}, 0}, Case{{0, 0, 0}, 0x1000}, Case{{0, 0, 0}, 0x11}}) {
    EXPECT_EQ(PciRead32(0xE0000000, c.address, c.offset), 0xFFFFFFFFu);
    PciWrite32(0xE0000000, c.address, c.offset, 1);
  }
  EXPECT_EQ(fake.accesses, 0);
}

TEST(NoSimulation, RealAccessStopsTheTestWithTheAddress) {
  ASSERT_EQ(Install(nullptr), nullptr);
  EXPECT_DEATH(Current().In8(0x80), "port read 0x80 with no simulation");
  EXPECT_DEATH(Current().MmioWrite32(0xFED00000, 1), "register write 0xfed00000");
}

}  // namespace
}  // namespace vorn::hw
