#include "core/variables/var_cache_entry.h"

#include <cstring>
#include <new>

#include "platform/services/memory.h"

namespace vorn::engine {

Result<VarCacheEntry> VarCacheEntry::Zeroed(size_t size) {
  VarCacheEntry entry;
  if (size == 0) return entry;
  entry.data_ = TRY(fw::PoolNew<uint8_t>(size));
  entry.size_ = size;
  return entry;
}

Result<VarCacheEntry> VarCacheEntry::CopyOf(Bytes bytes) {
  VarCacheEntry entry = TRY(Zeroed(bytes.size()));
  if (!bytes.empty()) std::memcpy(entry.data_.get(), bytes.data(), bytes.size());
  return entry;
}

VarCacheEntry VarCacheEntry::Adopt(fw::PoolPtr<uint8_t> block, size_t size) {
  VarCacheEntry entry;
  if (block == nullptr || size == 0) return entry;
  entry.data_ = std::move(block);
  entry.size_ = size;
  return entry;
}

Result<void> VarCacheEntry::GrowTo(size_t size) {
  if (size <= size_) return Ok();
  if (data_ == nullptr) {
    *this = TRY(Zeroed(size));
    return Ok();
  }
  data_ = TRY(fw::PoolRealloc(data_, size_, size));
  size_ = size;
  return Ok();
}

void VarCacheEntry::Clear() {
  data_.reset();
  size_ = 0;
}

void VarCacheEntriesDeleter::operator()(VarCacheEntry* entries) const {
  for (uint32_t i = 0; i < count; ++i) entries[i].~VarCacheEntry();
  fw::PoolFree(entries);
}

Result<VarCacheArray> VarCacheArray::Create(uint32_t count) {
  void* block = TRY(fw::PoolAllocate(sizeof(VarCacheEntry) * (count == 0 ? 1 : count)));
  auto* entries = static_cast<VarCacheEntry*>(block);
  for (uint32_t i = 0; i < count; ++i) new (entries + i) VarCacheEntry();
  VarCacheArray array;
  array.entries_ = std::unique_ptr<VarCacheEntry, VarCacheEntriesDeleter>(entries, VarCacheEntriesDeleter{count});
  array.count_ = count;
  return array;
}

void VarCacheArray::Release() {
  entries_.reset();
  count_ = 0;
}

}  // namespace vorn::engine
