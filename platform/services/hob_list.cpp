#include "platform/services/hob_list.h"

#include "platform/services/firmware.h"
#include "platform/uefi/hob.h"

namespace vorn::fw {
namespace {

// A list longer than this is not one the earlier phases built.
constexpr size_t kLongestHobList = size_t{16} << 20;

const void* HobListAddress() {
  const efi::SystemTable& system = System();
  for (uintptr_t i = 0; i < system.tableEntryCount; ++i)
    if (system.configurationTable[i].vendorGuid == efi::kHobListGuid) return system.configurationTable[i].vendorTable;
  return nullptr;
}

// The list runs to its end record. The end its first record gives cannot bound it: the DXE core
// moves the list into pool of its own and leaves that address as it was.
Result<Bytes> HobListBytes(const void* list) {
  efi::HobGenericHeader first;
  std::memcpy(&first, list, sizeof first);
  if (first.hobType != efi::hob_type::kHandoff) return Fail(status::kVolumeCorrupted);
  return AsBytes(list, kLongestHobList);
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
