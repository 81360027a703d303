// The working variable cache: every value setup shows or edits, by setup-variable index. Editing
// happens here; storage is written only when settings are saved, apart from the platform
// language, which is written at once. These accessors are what the rest of the system reads and
// writes values through; offsets and sizes are in bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/variables/var_cache_entry.h"
#include "core/variables/var_cache_load.h"
#include "core/variables/var_storage.h"

namespace vorn::engine {

enum class CopyDirection : uint8_t { Read, Write };

// Copies between `data` and bytes [offset, offset + data.size()) of an array's entry. An entry
// without a value is filled from storage first, or (for a write) created zero-filled. A write
// grows the value as needed; a read beyond its end gives zeros. EFI_INVALID_PARAMETER for an
// index beyond the list or the array, for no data, and when the value cannot be had; the
// caller's bytes are then left as they were.
Result<void> VarBufferCopyRange(CopyDirection direction, VarCacheArray& array, uint32_t index, uint32_t offset,
                                MutableBytes data);
Result<void> VarBufferRead(VarCacheArray& array, uint32_t index, uint32_t offset, MutableBytes out);
Result<void> VarBufferWrite(VarCacheArray& array, uint32_t index, uint32_t offset, Bytes data);

// Reads from the working cache, or from the standard defaults when asked or while there is no
// working cache. The platform language reads as its u16 position in the language list.
Result<void> VarCacheGetValue(uint32_t index, uint32_t offset, MutableBytes out, bool fromDefaults = false);

// Edits the working cache. Language positions become codes and order edits rewrite the whole
// order; the language is then written to storage at once. Unless the variable is one the engine
// keeps for itself, the edit is marked (SettingChangedFlag) and HOOK_VARIABLE_SET_AFTER runs.
Result<void> VarCacheSetValue(uint32_t index, uint32_t offset, Bytes data);
// The same edit without the language's storage write, the hook and the mark.
Result<void> VarCacheSetValueQuiet(uint32_t index, uint32_t offset, Bytes data);

// A copy of the first `size` bytes of the working value (all of it for 0 or more than it holds).
Result<VarCacheEntry> VarCacheCopyOut(uint32_t index, size_t size = 0);

// The cached value when the working cache holds one, else the stored one.
Result<VarCacheEntry> VarCacheOrStoreRead(uint32_t index);

// Reads the variable from storage again into its working entry (building the cache first when
// there is none); the entry keeps its value when nothing can be read.
void VarCacheRefreshIndex(uint32_t index);
// Reads the variable from storage into `entry` of any array, when a value can be read.
void VarCacheEntryReload(VarCacheEntry& entry, uint32_t index);

}  // namespace vorn::engine
