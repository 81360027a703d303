// Saving the cached legacy device order. The cache lists each group's enabled devices and then a
// placeholder a "Disabled" slot; storage lists the disabled devices themselves, marked, and
// "DisabledDevs" keeps their device paths.
#pragma once

#include "core/variables/var_cache_entry.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::engine {

inline constexpr efi::Guid kLegacyDevOrderGuid = {
    0xA56074DB, 0x65FE, 0x45F7, {0xBD, 0x21, 0x2D, 0x2B, 0xDD, 0x8E, 0x96, 0x52}};
inline constexpr const efi::Guid& kDisabledDevsGuid = efi::kBootManagerStoreGuid;

// Writes "LegacyDevOrder" and "DisabledDevs" from the working entry of the legacy order, which is
// rebuilt in the order of the stored "BootOrder" (the groups' offsets in the boot options follow).
// Each group is checked against the bytes that remain; the walk ends at one that does not fit.
Result<void> SaveLegacyDevOrder(VarCacheEntry& order);

}  // namespace vorn::engine
