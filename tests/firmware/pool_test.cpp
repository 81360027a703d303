#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/services/firmware.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/pool_allocator.h"

namespace vorn::testfw {
namespace {

TEST(Pool, MisuseIsCaughtWhereRealFirmwareWouldCorruptItself) {
  Machine machine;
  void* block = fw::PoolAllocate(16).value();
  static_cast<uint8_t*>(block)[16] = 0;  // one past the end
  EXPECT_NONFATAL_FAILURE(fw::Boot().FreePool(block), "written past its end");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(fw::Boot().FreePool(block), efi::status::kInvalidParameter), "double free");

  void* before = fw::PoolAllocate(8).value();
  static_cast<uint8_t*>(before)[-1] = 0;
  EXPECT_NONFATAL_FAILURE(fw::Boot().FreePool(before), "header was overwritten");

  int onTheStack = 0;
  EXPECT_NONFATAL_FAILURE(fw::Boot().FreePool(&onTheStack), "not a pool block");
}

TEST(Pool, AllocatingAboveNotifyPriorityIsAFault) {
  Machine machine;
  fw::TplGuard raised(efi::tpl::kHighLevel);
  void* block = nullptr;
  EXPECT_NONFATAL_FAILURE(fw::Boot().AllocatePool(efi::MemoryType::BootServicesData, 8, &block), "above TPL_NOTIFY");
  EXPECT_NONFATAL_FAILURE(fw::Boot().FreePool(block), "above TPL_NOTIFY");
}

TEST(Pool, LeaksAreReportedUnlessForgiven) {
  EXPECT_NONFATAL_FAILURE(
      {
        Machine machine;
        fw::PoolAllocate(24).value();
      },
      "leaked pool block");
  Machine machine;
  void* setUpByTheTest = fw::PoolAllocate(24).value();
  machine.ForgiveCurrentPool();
  EXPECT_EQ(machine.LivePoolBlocks(), 1u);
  (void)setUpByTheTest;
}

TEST(Pool, FailsTheChosenAllocationOnceAndDoesNotZeroFreshBlocks) {
  Machine machine;
  machine.FailAllocation(2);
  fw::PoolPtr<> first = fw::PoolNew(4, false).value();
  EXPECT_EQ(fw::PoolNew(4).status(), efi::status::kOutOfResources);
  EXPECT_TRUE(fw::PoolNew(4).ok());
  // Fresh pool holds a fill pattern, never zeros, so code that forgets to clear shows itself.
  EXPECT_NE(first.get()[0], 0);
  EXPECT_EQ(fw::PoolNew(4, true).value().get()[3], 0);
}

TEST(Pool, PagesAreAlignedAndFreedOnlyAsAllocated) {
  Machine machine;
  efi::PhysicalAddress address = 0;
  ASSERT_EQ(fw::Boot().AllocatePages(efi::AllocateType::AnyPages, efi::MemoryType::BootServicesData, 3, &address),
            efi::status::kSuccess);
  EXPECT_EQ(address % 4096, 0u);
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(fw::Boot().FreePages(address, 2), efi::status::kNotFound), "not allocated so");
  EXPECT_EQ(fw::Boot().FreePages(address, 3), efi::status::kSuccess);
}

}  // namespace
}  // namespace vorn::testfw
