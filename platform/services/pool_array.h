// A growable array of plain values in pool memory whose growth can fail: for lists whose length
// comes from outside data, where running out of pool must be an EFI_OUT_OF_RESOURCES and not a halt.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

#include "platform/services/firmware.h"

namespace vorn::fw {

template <typename T>
class PoolArray {
  static_assert(std::is_trivially_copyable_v<T>, "the array moves its elements as bytes");

 public:
  PoolArray() = default;
  PoolArray(PoolArray&& other) noexcept
      : data_(std::move(other.data_)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  PoolArray& operator=(PoolArray&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T& operator[](size_t i) { return data_.get()[i]; }
  const T& operator[](size_t i) const { return data_.get()[i]; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T& back() { return data_.get()[size_ - 1]; }
  std::span<T> Span() { return {data(), size_}; }
  std::span<const T> Span() const { return {data(), size_}; }

  // An array of pointers takes sizeof(T) with T a pointer, which is what is meant.
  // NOLINTBEGIN(bugprone-sizeof-expression)
  Result<void> Reserve(size_t capacity) {
    if (capacity <= capacity_) return Ok();
    if (capacity > SIZE_MAX / sizeof(T)) return Fail(status::kOutOfResources);
    auto block = TRY(PoolNew<T>(capacity * sizeof(T), false));
    if (size_ != 0) std::memcpy(block.get(), data_.get(), size_ * sizeof(T));
    data_ = std::move(block);
    capacity_ = capacity;
    return Ok();
  }

  Result<void> Append(const T& value) {
    if (size_ == capacity_) TRY(Reserve(capacity_ == 0 ? kFirstCapacity : capacity_ * 2));
    data_.get()[size_++] = value;
    return Ok();
  }

  // Inserts before position `at` (at most size()).
  Result<void> Insert(size_t at, const T& value) {
    if (size_ == capacity_) TRY(Reserve(capacity_ == 0 ? kFirstCapacity : capacity_ * 2));
    std::memmove(data_.get() + at + 1, data_.get() + at, (size_ - at) * sizeof(T));
    data_.get()[at] = value;
    ++size_;
    return Ok();
  }

  void Erase(size_t at) {
    std::memmove(data_.get() + at, data_.get() + at + 1, (size_ - at - 1) * sizeof(T));
    --size_;
  }  // NOLINTEND(bugprone-sizeof-expression)

  void Truncate(size_t size) {
    if (size < size_) size_ = size;
  }
  void Clear() {
    data_.reset();
    size_ = capacity_ = 0;
  }

 private:
  static constexpr size_t kFirstCapacity = 8;

  PoolPtr<T> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace vorn::fw
