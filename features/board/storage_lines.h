// The storage lines of the dashboard: once a setup run, one line for each SATA port and the M.2
// slot naming the disk found there and its capacity. Which controller port a disk is on is worked
// out from the processor's and chipset's registers, which only the board's known processors and
// chipsets have; elsewhere every line stays "N/A".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/uefi/base.h"

namespace vorn::features {

inline constexpr size_t kStorageLineCount = 5;  // SATA6G_1 to SATA6G_4, then M.2
inline constexpr size_t kM2Line = 4;

// The chipset information protocol: its fourth member points at a record of the chipset's
// bridges and ids.
inline constexpr efi::Guid kChipsetInfoProtocolGuid = {
    0xDB4A79AC, 0x5BBB, 0x4625, {0xA6, 0x9E, 0xFE, 0xBF, 0x9D, 0x6D, 0x95, 0xEB}};
struct ChipsetInfoProtocol {
  void* reserved[3];
  const uint8_t* record;
};
inline constexpr size_t kChipsetRecordBridgeIndex = 0x1C;
inline constexpr size_t kChipsetRecordIds = 0x25;  // u32: vendor id low, device id high
inline constexpr size_t kChipsetRecordSize = kChipsetRecordIds + sizeof(uint32_t);

void StorageScan();
// The line itself (label and value with their colour escapes); index below kStorageLineCount.
const std::u16string& StorageLineText(size_t index);

// The value of a disk from its IDENTIFY words: "<model> (1000.2GB)" or "<model> ATAPI".
std::u16string StorageDiskText(const std::array<uint16_t, 256>& words);

}  // namespace vorn::features
