// The hand-off block list the DXE core publishes in the configuration table: the records that
// describe memory the earlier phases set aside, the stack that boot-service code runs on among them.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kHobListGuid = {0x7739F24C, 0x93D7, 0x11D4, {0x9A, 0x3A, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};
// The name of the memory allocation record that describes the boot-service stack.
inline constexpr Guid kHobMemoryAllocStackGuid = {
    0x4ED4BF27, 0x4092, 0x42E9, {0x80, 0x7D, 0x52, 0x7B, 0x1D, 0x00, 0xC9, 0xBD}};

namespace hob_type {
inline constexpr uint16_t kHandoff = 0x0001;
inline constexpr uint16_t kMemoryAllocation = 0x0002;
inline constexpr uint16_t kEndOfList = 0xFFFF;
}  // namespace hob_type

struct HobGenericHeader {
  uint16_t hobType;
  uint16_t hobLength;
  uint32_t reserved;
};
static_assert(sizeof(HobGenericHeader) == 8);

// The first record of the list; it says where the list ends.
struct HobHandoffInfoTable {
  HobGenericHeader header;
  uint32_t version;
  uint32_t bootMode;
  PhysicalAddress memoryTop;
  PhysicalAddress memoryBottom;
  PhysicalAddress freeMemoryTop;
  PhysicalAddress freeMemoryBottom;
  PhysicalAddress endOfHobList;
};
static_assert(sizeof(HobHandoffInfoTable) == 56);

struct HobMemoryAllocation {
  HobGenericHeader header;
  Guid name;
  PhysicalAddress memoryBaseAddress;
  uint64_t memoryLength;
  uint32_t memoryType;
  uint8_t reserved[4];
};
static_assert(sizeof(HobMemoryAllocation) == 48);

}  // namespace efi
