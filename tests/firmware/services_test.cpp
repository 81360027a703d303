#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/misc.h"
#include "tests/firmware/machine.h"

namespace vorn::testfw {
namespace {

TEST(Services, TheWallClockRunsOnVirtualTimeAndRefusesImpossibleDates) {
  Machine machine;
  efi::Time start{2024, 2, 28, 23, 59, 30, 0, 0, 0, 0, 0};
  ASSERT_EQ(fw::Runtime().SetTime(&start), efi::status::kSuccess);
  machine.Advance(60ull * 10'000'000);  // a minute, across a leap day
  efi::Time now{};
  ASSERT_EQ(fw::Runtime().GetTime(&now, nullptr), efi::status::kSuccess);
  EXPECT_EQ(now.month, 2);
  EXPECT_EQ(now.day, 29);
  EXPECT_EQ(now.hour, 0);
  EXPECT_EQ(now.second, 30);

  efi::Time bad = start;
  bad.day = 30;
  EXPECT_EQ(fw::Runtime().SetTime(&bad), efi::status::kInvalidParameter);
  bad = start;
  bad.timeZone = 2000;
  EXPECT_EQ(fw::Runtime().SetTime(&bad), efi::status::kInvalidParameter);
}

TEST(Services, ResetsStatusCodesAndConnectionsAreRecorded) {
  Machine machine;
  const char16_t reason[] = u"update";
  fw::Runtime().ResetSystem(efi::ResetType::Warm, efi::status::kSuccess, sizeof reason, reason);
  ASSERT_EQ(machine.Resets().size(), 1u);
  EXPECT_EQ(machine.Resets()[0].type, efi::ResetType::Warm);
  EXPECT_EQ(machine.Resets()[0].data.size(), sizeof reason);

  auto* statusCodes = fw::LocateProtocol<efi::StatusCodeRuntimeProtocol>(efi::kStatusCodeRuntimeProtocolGuid).value();
  struct {
    efi::StatusCodeData header;
    uint32_t payload;
  } report{{sizeof(efi::StatusCodeData), sizeof(uint32_t), efi::kStatusCodeDataTypeStringGuid}, 0xC0FFEE};
  statusCodes->ReportStatusCode(efi::status_code::kProgressCode, 0x01020304, 0, nullptr, &report.header);
  ASSERT_EQ(machine.StatusCodes().size(), 1u);
  EXPECT_EQ(machine.StatusCodes()[0].value, 0x01020304u);
  EXPECT_EQ(machine.StatusCodes()[0].data.size(), sizeof report);

  fw::Boot().ConnectController(fw::ImageHandle(), nullptr, nullptr, 1);
  ASSERT_EQ(machine.Services().Connections().size(), 1u);
  EXPECT_TRUE(machine.Services().Connections()[0].recursive);
}

TEST(Services, AnUnstoppedWatchdogResetsTheMachine) {
  Machine machine;
  fw::Boot().SetWatchdogTimer(300, 0, 0, nullptr);
  machine.Advance(299ull * 10'000'000);
  EXPECT_TRUE(machine.Resets().empty());
  fw::Boot().SetWatchdogTimer(5, 0, 0, nullptr);  // re-armed from now
  machine.Advance(5ull * 10'000'000);
  ASSERT_EQ(machine.Resets().size(), 1u);
  EXPECT_EQ(machine.Resets()[0].status, efi::status::kTimeout);

  fw::Boot().SetWatchdogTimer(5, 0, 0, nullptr);
  fw::Boot().SetWatchdogTimer(0, 0, 0, nullptr);
  machine.Advance(60ull * 10'000'000);
  EXPECT_EQ(machine.Resets().size(), 1u);
}

TEST(Services, TablesAreSealedWithTheCrcTheDriverComputes) {
  Machine machine;
  uint32_t crc = 0;
  ASSERT_EQ(fw::Boot().CalculateCrc32("123456789", 9, &crc), efi::status::kSuccess);
  EXPECT_EQ(crc, 0xCBF43926u);  // the standard check value

  auto sealed = [&] {
    efi::SystemTable copy = fw::System();
    const uint32_t stored = copy.header.crc32;
    copy.header.crc32 = 0;
    fw::Boot().CalculateCrc32(&copy, sizeof copy, &crc);
    return crc == stored;
  };
  EXPECT_TRUE(sealed());
  static int table;
  ASSERT_EQ(fw::Boot().InstallConfigurationTable(&efi::kAcpiTableProtocolGuid, &table), efi::status::kSuccess);
  EXPECT_EQ(fw::System().tableEntryCount, 1u);
  EXPECT_TRUE(sealed());
}

TEST(Services, TheMemoryMapAsksForRoomAndIsWalkedByItsDescriptorSize) {
  Machine machine(Machine::Options{.memoryBytes = uint64_t{4} << 30});
  uintptr_t size = 0, key = 0, descriptorSize = 0;
  uint32_t version = 0;
  ASSERT_EQ(fw::Boot().GetMemoryMap(&size, nullptr, &key, &descriptorSize, &version), efi::status::kBufferTooSmall);
  EXPECT_GT(descriptorSize, sizeof(efi::MemoryDescriptor));
  std::vector<uint8_t> map(size);
  ASSERT_EQ(fw::Boot().GetMemoryMap(&size, reinterpret_cast<efi::MemoryDescriptor*>(map.data()), &key, &descriptorSize,
                                    &version),
            efi::status::kSuccess);
  uint64_t pages = 0;
  for (size_t offset = 0; offset < size; offset += descriptorSize)
    pages += reinterpret_cast<const efi::MemoryDescriptor*>(map.data() + offset)->numberOfPages;
  EXPECT_GT(pages * 4096, uint64_t{4} << 30 >> 1);
  EXPECT_LE(pages * 4096, uint64_t{4} << 30);
}

}  // namespace
}  // namespace vorn::testfw
