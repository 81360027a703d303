// Pool memory for engine records that must never move: pages, controls, variables and form sets
// are found by address from event contexts, the front end and driver callbacks, so the tables grow
// by adding chunks, never by copying what they hold. Everything is freed with the arena.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/services/firmware.h"
#include "platform/services/pool_array.h"

namespace vorn::engine {

class RecordArena {
 public:
  RecordArena() = default;
  RecordArena(const RecordArena&) = delete;
  RecordArena& operator=(const RecordArena&) = delete;
  ~RecordArena();

  // Zeroed bytes at an 8-byte boundary, for as long as the arena lives.
  Result<uint8_t*> Allocate(size_t size);

  template <typename T>
  Result<T*> New() {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= 8);
    return reinterpret_cast<T*>(TRY(Allocate(sizeof(T))));
  }

 private:
  static constexpr size_t kChunkSize = 64 * 1024;

  fw::PoolArray<uint8_t*> chunks_;
  uint8_t* current_ = nullptr;
  size_t used_ = 0;
};

}  // namespace vorn::engine
