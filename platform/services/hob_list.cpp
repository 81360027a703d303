#include "platform/services/hob_list.h"

#include "platform/services/firmware.h"
#include "platform/uefi/hob.h"

namespace vorn::fw {
namespace {

// A list longer than this is not one the earlier phases built.
constexpr uint64_t kLongestHobList = uint64_t{16} << 20;

const void* HobListAddress() {
  const efi::SystemTable& system = System();
  for (uintptr_t i = 0; i < system.tableEntryCount; ++i)
    if (system.configurationTable[i].vendorGuid == efi::kHobListGuid) return system.configurationTable[i].vendorTable;
  return nullptr;
}

// The list's bytes, bounded by the end its first record gives.
Result<Bytes> HobListBytes(const void* list) {
  efi::HobHandoffInfoTable handoff;
  std::memcpy(&handoff, list, sizeof handoff);
  const auto start = reinterpret_cast<uintptr_t>(list);
  if (handoff.header.hobType != efi::hob_type::kHandoff || handoff.endOfHobList < start + sizeof handoff ||
      handoff.endOfHobList - start > kLongestHobList)
    return Fail(status::kVolumeCorrupted);
  return AsBytes(list, size_t(handoff.endOfHobList - start));
}

}  // namespace

Result<MemoryRange> FindStackAllocation(Bytes hobList, uint64_t address) {
  ByteReader in(hobList);
  while (!in.AtEnd()) {
    const size_t at = in.Offset();
    const auto header = TRY(in.Struct<efi::HobGenericHeader>());
    if (header.hobType == efi::hob_type::kEndOfList) break;
    if (header.hobLength < sizeof header) return Fail(status::kVolumeCorrupted);
    if (header.hobType == efi::hob_type::kMemoryAllocation) {
      if (auto seek = in.Seek(at); !seek) return Fail(status::kVolumeCorrupted);
      const auto record = in.Struct<efi::HobMemoryAllocation>();
      if (!record || header.hobLength < sizeof *record) return Fail(status::kVolumeCorrupted);
      const MemoryRange range{record->memoryBaseAddress, record->memoryLength};
      if (record->name == efi::kHobMemoryAllocStackGuid && range.Holds(address)) return range;
    }
    if (auto next = in.Seek(at + header.hobLength); !next) return Fail(status::kVolumeCorrupted);
  }
  return Fail(status::kNotFound);
}

Result<MemoryRange> BootServiceStack(uint64_t address) {
  const void* list = HobListAddress();
  if (list == nullptr) return Fail(status::kNotFound);
  return FindStackAllocation(TRY(HobListBytes(list)), address);
}

}  // namespace vorn::fw
