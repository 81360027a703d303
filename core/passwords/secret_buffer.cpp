#include "core/passwords/secret_buffer.h"

namespace vorn::engine {

void SecureZero(void* data, size_t size) {
  volatile uint8_t* bytes = static_cast<volatile uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) bytes[i] = 0;
}

Result<SecretBuffer> SecretBuffer::Zeroed(size_t size) {
  SecretBuffer buffer;
  if (size == 0) return buffer;
  buffer.data_ = static_cast<uint8_t*>(TRY(fw::PoolAllocateZero(size)));
  buffer.size_ = size;
  return buffer;
}

void SecretBuffer::Wipe() {
  if (data_ == nullptr) return;
  SecureZero(data_, size_);
  fw::PoolFree(data_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace vorn::engine
