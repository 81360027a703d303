#include "forms/records/record_arena.h"

#include <cstring>

#include "core/setup_data/records.h"

namespace vorn::engine {

RecordArena::~RecordArena() {
  for (uint8_t* chunk : chunks_) fw::PoolFree(chunk);
}

Result<uint8_t*> RecordArena::Allocate(size_t size) {
  const size_t aligned = AlignRecord(size == 0 ? 1 : size);
  if (aligned > kChunkSize / 4) {
    // A large record takes a block of its own, so a chunk is never mostly wasted.
    TRY(chunks_.Reserve(chunks_.size() + 1));
    auto* block = static_cast<uint8_t*>(TRY(fw::PoolAllocateZero(aligned)));
    (void)chunks_.Append(block);
    return block;
  }
  if (current_ == nullptr || used_ + aligned > kChunkSize) {
    TRY(chunks_.Reserve(chunks_.size() + 1));
    current_ = static_cast<uint8_t*>(TRY(fw::PoolAllocateZero(kChunkSize)));
    (void)chunks_.Append(current_);
    used_ = 0;
  }
  uint8_t* out = current_ + used_;
  used_ += aligned;
  return out;
}

}  // namespace vorn::engine
