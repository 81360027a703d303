// The value of one setup variable as the engine holds it, and the arrays of such values that the
// variable cache and the defaults keep, one entry a setup variable. Values come from storage and
// from other drivers, so their buffers are pool blocks allocated fallibly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/base/bytes.h"
#include "platform/services/firmware.h"

namespace vorn::engine {

// A pool block of Size() bytes, or nothing (Size() 0).
class VarCacheEntry {
 public:
  VarCacheEntry() = default;
  VarCacheEntry(VarCacheEntry&&) noexcept = default;
  VarCacheEntry& operator=(VarCacheEntry&&) noexcept = default;

  // A zeroed value; nothing for size 0.
  static Result<VarCacheEntry> Zeroed(size_t size);
  static Result<VarCacheEntry> CopyOf(Bytes bytes);
  // Takes a block of at least `size` bytes.
  static VarCacheEntry Adopt(fw::PoolPtr<uint8_t> block, size_t size);

  bool HasData() const { return data_ != nullptr; }
  size_t Size() const { return size_; }
  uint8_t* Data() { return data_.get(); }
  const uint8_t* Data() const { return data_.get(); }
  Bytes View() const { return Bytes(data_.get(), size_); }
  MutableBytes Span() { return MutableBytes(data_.get(), size_); }

  // Grows to `size` bytes, zero-filled behind the old ones; the value stays as it was on failure.
  Result<void> GrowTo(size_t size);
  Result<VarCacheEntry> Clone() const { return CopyOf(View()); }
  void Clear();

 private:
  fw::PoolPtr<uint8_t> data_;
  size_t size_ = 0;
};

// The entries of an array live in one pool block, destroyed before it is freed.
struct VarCacheEntriesDeleter {
  uint32_t count = 0;
  void operator()(VarCacheEntry* entries) const;
};

// One entry a setup variable, by index.
class VarCacheArray {
 public:
  VarCacheArray() = default;
  VarCacheArray(VarCacheArray&&) noexcept = default;
  VarCacheArray& operator=(VarCacheArray&&) noexcept = default;

  // `count` empty entries; EFI_OUT_OF_RESOURCES when they cannot be had.
  static Result<VarCacheArray> Create(uint32_t count);

  bool Present() const { return entries_ != nullptr; }
  uint32_t Count() const { return count_; }
  // Null at or beyond the count.
  VarCacheEntry* At(uint32_t index) { return index < count_ ? entries_.get() + index : nullptr; }
  const VarCacheEntry* At(uint32_t index) const { return index < count_ ? entries_.get() + index : nullptr; }
  VarCacheEntry* begin() { return entries_.get(); }
  VarCacheEntry* end() { return entries_.get() + count_; }

  void Release();

 private:
  std::unique_ptr<VarCacheEntry, VarCacheEntriesDeleter> entries_;
  uint32_t count_ = 0;
};

}  // namespace vorn::engine
