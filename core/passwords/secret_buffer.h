// A pool block for a password or its encoding: zero-filled when made and overwritten with zeros
// before it is freed, so that no typed or stored password outlives its use in pool memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/base/bytes.h"
#include "platform/services/firmware.h"

namespace vorn::engine {

class SecretBuffer {
 public:
  SecretBuffer() = default;
  SecretBuffer(SecretBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  SecretBuffer& operator=(SecretBuffer&& other) noexcept {
    if (this != &other) {
      Wipe();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~SecretBuffer() { Wipe(); }

  // `size` zero bytes; EFI_OUT_OF_RESOURCES when the pool has none.
  static Result<SecretBuffer> Zeroed(size_t size);

  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  Bytes View() const { return Bytes(data_, size_); }
  MutableBytes Span() { return MutableBytes(data_, size_); }

 private:
  void Wipe();

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Overwrites bytes so that the compiler cannot drop the stores as dead.
void SecureZero(void* data, size_t size);

}  // namespace vorn::engine
