// How a value that a control sets becomes what the working cache keeps, for the variables whose
// cached form differs from what controls see: the platform language (a position in the language
// list, cached as its code), the boot and driver orders (an option number for one slot, cached as
// the whole rewritten order) and the legacy device order.
#pragma once

#include <cstdint>
#include <optional>

#include "core/variables/var_cache_entry.h"

namespace vorn::engine {

struct ConvertedValue {
  VarCacheEntry value;
  uint32_t offset = 0;
};

// Nothing when the variable has no conversion or the data does not convert; the data is then
// stored as it is.
std::optional<ConvertedValue> VarCacheConvertValue(uint32_t index, uint32_t offset, Bytes data);

}  // namespace vorn::engine
