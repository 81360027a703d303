// Pool blocks that change size.
#pragma once

#include <cstddef>

#include "platform/services/firmware.h"

namespace vorn::fw {

// A zeroed block of newSize with the first min(oldSize, newSize) bytes of the old one, which is
// freed. On failure the old block stays with the caller.
Result<PoolPtr<uint8_t>> PoolRealloc(PoolPtr<uint8_t>& old, size_t oldSize, size_t newSize);

}  // namespace vorn::fw
