// The boot- and runtime-service tables of the in-memory firmware: EFIAPI functions, called exactly
// as the driver calls them in the firmware, that reach the live machine through CurrentMachine().
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/uefi/system_table.h"

namespace vorn::testfw {

void FillBootServices(efi::BootServices& table);
void FillRuntimeServices(efi::RuntimeServices& table);
// The CRC-32 that the firmware's tables and CalculateCrc32 use.
uint32_t Crc32(const void* data, size_t size);
// Stamps a table header: signature, revision, size, then the CRC over the whole table.
void SealTable(efi::TableHeader& header, uint64_t signature, size_t size);

}  // namespace vorn::testfw
