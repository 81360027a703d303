// The C library functions that Debian's static FreeType, libpng, zlib, liblzma and brotli call.
// The allocator is real (pool memory); the rest are what these libraries need of them in a machine
// with no files, no locale and no process: minimal and safe, most never called at all.
#include <cstddef>
#include <cstdint>

#include "platform/libguard/library_guard.h"
#include "platform/services/firmware.h"

namespace {

// Each block carries its size and the pool block it sits in, just below the 16-byte aligned
// address handed out (the alignment C promises, which pool alone does not).
struct BlockHeader {
  size_t size;
  void* pool;
};
static_assert(sizeof(BlockHeader) == 16);
constexpr size_t kAlignment = 16;
constexpr size_t kOverhead = sizeof(BlockHeader) + kAlignment;

BlockHeader* HeaderOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }

void* Allocate(size_t size) {
  if (size > SIZE_MAX - kOverhead) return nullptr;
  auto pool = vorn::fw::PoolAllocate(size + kOverhead);
  // The pool call ran at a raised task priority and unmasked interrupts on its way out.
  vorn::LibraryGuard::Reassert();
  if (!pool) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(*pool) + sizeof(BlockHeader);
  auto* block = reinterpret_cast<void*>((start + kAlignment - 1) & ~uintptr_t(kAlignment - 1));
  *HeaderOf(block) = BlockHeader{size, *pool};
  return block;
}

void Release(void* block) {
  if (block == nullptr) return;
  vorn::fw::PoolFree(HeaderOf(block)->pool);
  vorn::LibraryGuard::Reassert();
}

}  // namespace

extern "C" {

void* malloc(size_t size) { return Allocate(size); }

// The C library headers that declare these name the parameters their own way.
void free(void* block) { Release(block); }  // NOLINT(readability-inconsistent-declaration-parameter-name)

void* calloc(size_t count, size_t size) {  // NOLINT(readability-inconsistent-declaration-parameter-name)
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  void* block = Allocate(count * size);
  if (block != nullptr) __builtin_memset(block, 0, count * size);
  return block;
}

void* realloc(void* block, size_t size) {  // NOLINT(readability-inconsistent-declaration-parameter-name)
  if (block == nullptr) return Allocate(size);
  if (size == 0) {
    Release(block);
    return nullptr;
  }
  void* moved = Allocate(size);
  if (moved == nullptr) return nullptr;  // the old block stays valid, as C requires
  const size_t old = HeaderOf(block)->size;
  __builtin_memcpy(moved, block, old < size ? old : size);
  Release(block);
  return moved;
}

}  // extern "C"
