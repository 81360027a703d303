// Variables that belong to drivers, read and written through HII configuration strings: a request
// of a header (GUID=, NAME=, PATH=) and a block or a name, answered with VALUE= or name=value.
#pragma once

#include <cstddef>
#include <string>

#include "core/setup_data/records.h"
#include "core/variables/var_cache_entry.h"
#include "platform/base/bytes.h"

namespace vorn::engine {

// "GUID=...&NAME=...&PATH=..." for the variable, with the device path of the driver that installed
// its package list.
Result<std::u16string> ConfigHeaderGet(const VariableRecord& record);

// `width` bytes at `offset` of a buffer store, or the whole name/value variable (`width` bytes).
// A short answer leaves the missing bytes zero; an answer without its fields is EFI_NOT_FOUND.
Result<VarCacheEntry> ConfigVarExtract(const VariableRecord& record, size_t offset, size_t width);

// Writes the value at offset 0 of a buffer store, or the name/value variable; the router's status.
Result<void> ConfigVarRoute(const VariableRecord& record, Bytes data);

// Success when the results carry the fields a reply of that kind must.
Result<void> ConfigResultCheck(std::u16string_view results, bool nameValue);

}  // namespace vorn::engine
