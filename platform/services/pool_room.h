// Growth of a standard container that may fail. operator new halts the machine when the pool is
// out (there is nothing to throw to), so where running out must be a status instead, the pool is
// asked for the block first: the block is given back and the container takes one of the same size
// at once, with nothing in between on the single boot-services thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/firmware.h"

namespace vorn::fw {

// EFI_OUT_OF_RESOURCES when the pool has no block of that many bytes now.
inline Result<void> PoolRoomFor(size_t bytes) {
  if (!IsBound()) return Ok();  // no firmware to ask: the process's own heap serves
  void* probe = TRY(PoolAllocate(bytes == 0 ? 1 : bytes));
  PoolFree(probe);
  return Ok();
}

template <typename T>
Result<void> ReserveOrFail(std::vector<T>& list, size_t capacity) {
  if (capacity <= list.capacity()) return Ok();
  if (capacity > SIZE_MAX / sizeof(T)) return Fail(status::kOutOfResources);
  TRY(PoolRoomFor(capacity * sizeof(T)));
  list.reserve(capacity);
  return Ok();
}

// One more element, growing as the vector would; EFI_OUT_OF_RESOURCES and no change without room.
template <typename T>
Result<void> AppendOrFail(std::vector<T>& list, T value) {
  if (list.size() == list.capacity()) TRY(ReserveOrFail(list, list.empty() ? 1 : list.size() * 2));
  list.push_back(std::move(value));
  return Ok();
}

}  // namespace vorn::fw
