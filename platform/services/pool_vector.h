// A growable array of objects in pool memory whose growth can fail, for lists where running out
// of pool must leave the operation without effect rather than halt: the elements may own memory
// of their own (unlike PoolArray, which moves plain bytes). Growth moves the elements over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/services/firmware.h"

namespace vorn::fw {

template <typename T>
class PoolVector {
  static_assert(std::is_nothrow_move_constructible_v<T>, "growth moves the elements");
  static_assert(alignof(T) <= alignof(std::max_align_t), "pool blocks carry the usual alignment");

 public:
  PoolVector() = default;
  PoolVector(PoolVector&& other) noexcept
      : block_(std::move(other.block_)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  PoolVector& operator=(PoolVector&& other) noexcept {
    if (this != &other) {
      Clear();
      block_ = std::move(other.block_);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  PoolVector(const PoolVector&) = delete;
  PoolVector& operator=(const PoolVector&) = delete;
  ~PoolVector() { Clear(); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return reinterpret_cast<T*>(block_.get()); }
  const T* data() const { return reinterpret_cast<const T*>(block_.get()); }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T& back() { return data()[size_ - 1]; }

  Result<void> Reserve(size_t capacity) {
    if (capacity <= capacity_) return Ok();
    if (capacity > SIZE_MAX / sizeof(T)) return Fail(status::kOutOfResources);
    auto block = TRY(PoolNew<uint8_t>(capacity * sizeof(T), false));
    T* moved = reinterpret_cast<T*>(block.get());
    for (size_t i = 0; i < size_; ++i) {
      new (moved + i) T(std::move(data()[i]));
      data()[i].~T();
    }
    block_ = std::move(block);
    capacity_ = capacity;
    return Ok();
  }

  Result<void> Append(T value) {
    TRY(Room());
    new (data() + size_) T(std::move(value));
    ++size_;
    return Ok();
  }

  // Inserts before position `at` (at most size()).
  Result<void> Insert(size_t at, T value) {
    if (at >= size_) return Append(std::move(value));
    TRY(Room());
    new (data() + size_) T(std::move(back()));
    for (size_t i = size_ - 1; i > at; --i) data()[i] = std::move(data()[i - 1]);
    data()[at] = std::move(value);
    ++size_;
    return Ok();
  }

  // Removes the elements in [first, last).
  void Erase(size_t first, size_t last) {
    if (first >= last || last > size_) return;
    const size_t count = last - first;
    for (size_t i = first; i + count < size_; ++i) data()[i] = std::move(data()[i + count]);
    Truncate(size_ - count);
  }
  void Erase(size_t at) { Erase(at, at + 1); }

  void Truncate(size_t size) {
    while (size_ > size) data()[--size_].~T();
  }
  void Clear() {
    Truncate(0);
    block_.reset();
    capacity_ = 0;
  }

 private:
  static constexpr size_t kFirstCapacity = 8;

  Result<void> Room() {
    if (size_ < capacity_) return Ok();
    return Reserve(capacity_ == 0 ? kFirstCapacity : capacity_ * 2);
  }

  PoolPtr<uint8_t> block_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace vorn::fw
