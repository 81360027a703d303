// Setup variables read from and written to their real storage, by index: NVRAM through the
// runtime variable services, a driver's variable through HII Config Access, and cache-only
// variables from the working cache.
#pragma once

#include <cstdint>

#include "core/variables/var_cache_entry.h"

namespace vorn::engine {

// The stored value; fails (with nothing) for an index beyond the variable list, a variable that
// cannot be read, and a cache-only variable the working cache does not hold.
Result<VarCacheEntry> VarReadByIndex(uint32_t index);

// Writes the value unless the variable is read-only, then re-reads it into the working cache. A
// value without data or an index beyond the list is EFI_INVALID_PARAMETER; a refused write is
// returned as it is, and the cache keeps what it held.
Result<void> VarWriteByIndex(uint32_t index, Bytes data);

}  // namespace vorn::engine
