#include "platform/services/hob_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/runtime/stack_gauge.h"
#include "platform/uefi/hob.h"
#include "tests/firmware/machine.h"

namespace vorn::fw {
namespace {

constexpr efi::Guid kOtherAllocation = {0x11111114, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 7}};
constexpr uint64_t kStackBase = 0x7F000000;
constexpr uint64_t kStackLength = 0x20000;

// A list of records as the earlier phases write them, the handoff table first.
class HobList {
 public:
  HobList() { Add(efi::HobHandoffInfoTable{.header = {efi::hob_type::kHandoff, 56, 0}}); }
  template <typename T>
  HobList& Add(const T& record) {
    const size_t at = bytes_.size();
    bytes_.resize(at + sizeof record);
    std::memcpy(bytes_.data() + at, &record, sizeof record);
    return *this;
  }
  HobList& Allocation(const efi::Guid& name, uint64_t base, uint64_t length, uint16_t recordLength = 48) {
    return Add(efi::HobMemoryAllocation{.header = {efi::hob_type::kMemoryAllocation, recordLength, 0},
                                        .name = name,
                                        .memoryBaseAddress = base,
                                        .memoryLength = length});
  }
  HobList& End() { return Add(efi::HobGenericHeader{efi::hob_type::kEndOfList, 8, 0}); }
  Bytes View() const { return Bytes(bytes_.data(), bytes_.size()); }
  std::vector<uint8_t>& Raw() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

TEST(HobList, FindsTheStackRecordHoldingTheFrameAmongOthersAndRefusesAListThatRunsOut) {
  constexpr uint64_t kFrame = kStackBase + kStackLength - 0x100;
  HobList good;
  good.Allocation(kOtherAllocation, kStackBase, kStackLength)
      .Allocation(efi::kHobMemoryAllocStackGuid, 0x8000, 0x4000)  // an earlier phase's stack
      .Allocation(efi::kHobMemoryAllocStackGuid, kStackBase, kStackLength);
  good.End();
  const auto stack = FindStackAllocation(good.View(), kFrame);
  ASSERT_TRUE(stack);
  EXPECT_EQ(stack->base, kStackBase);
  EXPECT_EQ(stack->length, kStackLength);
  EXPECT_TRUE(stack->Holds(kStackBase + kStackLength - 1));
  EXPECT_FALSE(stack->Holds(kStackBase + kStackLength));

  struct Case {
    const char* what;
    HobList list;
    efi::Status expected;
  };
  HobList none;
  none.Allocation(kOtherAllocation, kStackBase, kStackLength).Allocation(efi::kHobMemoryAllocStackGuid, 0x8000, 0x4000);
  none.End();
  HobList zeroLength;
  zeroLength.Add(efi::HobGenericHeader{efi::hob_type::kMemoryAllocation, 0, 0}).End();
  HobList shortRecord;
  shortRecord.Allocation(efi::kHobMemoryAllocStackGuid, kStackBase, kStackLength, 16).End();
  HobList pastTheEnd;
  pastTheEnd.Allocation(kOtherAllocation, 0x1000, 0x1000, 0x4000);
  HobList cut = good;
  cut.Raw().resize(56 + 48 + 20);
  const Case cases[] = {
      {"no stack record holding the frame", none, efi::status::kNotFound},
      {"a record of no length", zeroLength, efi::status::kVolumeCorrupted},
      {"a record shorter than its kind", shortRecord, efi::status::kVolumeCorrupted},
      {"a length past the list's end", pastTheEnd, efi::status::kVolumeCorrupted},
      {"a list cut inside a record", cut, efi::status::kVolumeCorrupted},
  };
  for (const Case& c : cases) EXPECT_EQ(FindStackAllocation(c.list.View(), kFrame).status(), c.expected) << c.what;
}

TEST(HobList, WithoutAListOrAStackHoldingTheCallerTheGaugeStaysUnarmed) {
  testfw::Machine machine;
  EXPECT_EQ(BootServiceStack(kStackBase).status(), efi::status::kNotFound);
  runtime::StackGaugeArm();
  EXPECT_FALSE(runtime::StackGaugeRead());

  // A list whose stack record names memory the caller does not run on.
  HobList list;
  list.Allocation(efi::kHobMemoryAllocStackGuid, kStackBase, kStackLength).End();
  auto& handoff = *reinterpret_cast<efi::HobHandoffInfoTable*>(list.Raw().data());
  handoff.endOfHobList = reinterpret_cast<uintptr_t>(list.Raw().data()) + list.Raw().size();
  ASSERT_EQ(machine.System()->bootServices->InstallConfigurationTable(&efi::kHobListGuid, list.Raw().data()),
            efi::status::kSuccess);
  ASSERT_TRUE(BootServiceStack(kStackBase));
  EXPECT_EQ(BootServiceStack(kStackBase)->base, kStackBase);
  runtime::StackGaugeArm();
  EXPECT_EQ(runtime::StackGaugeRead().status(), efi::status::kNotFound);
  ASSERT_EQ(machine.System()->bootServices->InstallConfigurationTable(&efi::kHobListGuid, nullptr),
            efi::status::kSuccess);
}

}  // namespace
}  // namespace vorn::fw
