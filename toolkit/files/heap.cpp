#include "toolkit/files/heap.h"

#include <cerrno>
#include <cstring>

#include "platform/services/firmware.h"

namespace vorn::toolkit {
namespace {

// In front of every block: its size, and a word that tells the heap's blocks from any other.
struct BlockHeader {
  uint64_t size;
  uint32_t signature;
  uint32_t signatureCheck;
};
static_assert(sizeof(BlockHeader) == 16);

constexpr uint32_t kSignature = 0x30626876;       // "vhb0"
constexpr uint32_t kFreedSignature = 0x64626876;  // "vhbd"

BlockHeader* HeaderOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }
const BlockHeader* HeaderOf(const void* block) { return static_cast<const BlockHeader*>(block) - 1; }

bool IsHeapBlock(const void* block) {
  const BlockHeader* header = HeaderOf(block);
  return header->signature == kSignature && header->signatureCheck == ~kSignature;
}

}  // namespace

void* HeapAlloc(uint64_t size) {
  if (size == 0) {
    errno = EINVAL;
    return nullptr;
  }
  if (size > SIZE_MAX - sizeof(BlockHeader)) {
    errno = ENOMEM;
    return nullptr;
  }
  auto pool = fw::PoolAllocate(size_t(size) + sizeof(BlockHeader));
  if (!pool) {
    errno = ENOMEM;
    return nullptr;
  }
  auto* header = static_cast<BlockHeader*>(*pool);
  *header = BlockHeader{size, kSignature, ~kSignature};
  return header + 1;
}

void* HeapAllocZero(uint64_t size) {
  void* block = HeapAlloc(size);
  if (block != nullptr) memset(block, 0, size_t(size));
  return block;
}

void* HeapRealloc(void* block, uint64_t size) {
  if (block != nullptr && !IsHeapBlock(block)) {
    errno = EFAULT;
    return nullptr;
  }
  if (size == 0) {
    HeapFree(block);
    return nullptr;
  }
  void* moved = HeapAlloc(size);
  if (moved == nullptr || block == nullptr) return moved;
  const uint64_t oldSize = HeaderOf(block)->size;
  memcpy(moved, block, size_t(oldSize < size ? oldSize : size));
  HeapFree(block);
  return moved;
}

void HeapFree(void* block) {
  if (block == nullptr || !IsHeapBlock(block)) return;
  BlockHeader* header = HeaderOf(block);
  header->signature = kFreedSignature;
  fw::PoolFree(header);
}

uint64_t HeapBlockSize(const void* block) {
  if (block == nullptr || !IsHeapBlock(block)) return 0;
  return HeaderOf(block)->size;
}

}  // namespace vorn::toolkit
