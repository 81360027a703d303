// The toolkit's heap: blocks of pool memory whose size comes from outside (a file read whole, a
// picture's pixels), allocated fallibly. Each block remembers the size it was asked for, so that
// resizing one copies no byte beyond it; blocks go back with HeapFree. Failures also set the C
// library's error number: ENOMEM when memory runs out, EINVAL for a size of 0, EFAULT for a block
// the heap did not hand out.
#pragma once

#include <cstdint>
#include <memory>

namespace vorn::toolkit {

void* HeapAlloc(uint64_t size);
// HeapAlloc, then the whole block cleared.
void* HeapAllocZero(uint64_t size);
// A new block with the first min(old size, size) bytes of the old one, which is freed; the old
// block stays the caller's when that fails. A null block makes a new one; a size of 0 frees the
// block and gives null without touching the error number. A block that is not the heap's is left
// alone (EFAULT, null).
void* HeapRealloc(void* block, uint64_t size);
// Null is ignored; a block that is not the heap's is left alone.
void HeapFree(void* block);
// The size the block was asked with; 0 for null or a block that is not the heap's.
uint64_t HeapBlockSize(const void* block);

struct HeapDeleter {
  void operator()(void* block) const { HeapFree(block); }
};
template <typename T = uint8_t>
using HeapPtr = std::unique_ptr<T, HeapDeleter>;

}  // namespace vorn::toolkit
