#include "platform/services/memory.h"

#include <algorithm>
#include <cstring>

namespace vorn::fw {

Result<PoolPtr<uint8_t>> PoolRealloc(PoolPtr<uint8_t>& old, size_t oldSize, size_t newSize) {
  auto block = TRY(PoolNew<uint8_t>(newSize));
  if (old != nullptr) std::memcpy(block.get(), old.get(), std::min(oldSize, newSize));
  old.reset();
  return block;
}

}  // namespace vorn::fw
