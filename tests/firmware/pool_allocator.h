// Pool and page memory of the in-memory firmware. Every block carries a header and a trailer that
// are checked when it is freed, so a double free, a pointer the pool never handed out and a write
// past either end fail the test; blocks still live when the machine goes are reported as leaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

#include "platform/uefi/system_table.h"

namespace vorn::testfw {

class PoolAllocator {
 public:
  PoolAllocator() = default;
  ~PoolAllocator();  // releases everything; ReportLeaks() comes first
  PoolAllocator(const PoolAllocator&) = delete;
  PoolAllocator& operator=(const PoolAllocator&) = delete;

  // ---- The services ----------------------------------------------------------------------------
  efi::Status Allocate(efi::MemoryType type, size_t size, void** buffer);
  efi::Status Free(void* buffer);
  efi::Status AllocatePages(efi::AllocateType type, efi::MemoryType memoryType, size_t pages,
                            efi::PhysicalAddress* memory);
  efi::Status FreePages(efi::PhysicalAddress memory, size_t pages);
  // A small map of the installed memory; the key changes with every allocation and free.
  efi::Status MemoryMap(uintptr_t* mapSize, efi::MemoryDescriptor* map, uintptr_t* mapKey, uintptr_t* descriptorSize,
                        uint32_t* descriptorVersion) const;

  // ---- For tests -------------------------------------------------------------------------------
  // The n-th pool allocation from now (1 = the next) fails with EFI_OUT_OF_RESOURCES; 0 disarms.
  void FailAllocation(uint64_t nth) { failCountdown_ = nth; }
  // True while that failure has not happened yet.
  bool FailureArmed() const { return failCountdown_ != 0; }
  size_t LiveBlocks() const { return blocks_.size(); }
  size_t LiveBytes() const { return liveBytes_; }
  size_t PeakBytes() const { return peakBytes_; }
  uint64_t Allocations() const { return serial_; }
  void SetInstalledMemory(uint64_t bytes) { installedMemory_ = bytes; }
  // The size the block at `block` was allocated with, or 0 when it is not a live pool block.
  size_t SizeOf(const void* block) const;
  // Blocks live now are not reported as leaks (memory the test or the machine set up).
  void ForgiveCurrent();
  // One test failure for each block and page run left unfreed and unforgiven.
  void ReportLeaks();

 private:
  struct Block {
    size_t size;
    efi::MemoryType type;
    uint64_t serial;
    bool forgiven;
  };
  struct PageRun {
    size_t pages;
    bool forgiven;
  };
  static bool IsPoolType(efi::MemoryType type);
  bool TakeInjectedFailure();
  bool CheckGuards(void* data, const Block& block);

  std::map<void*, Block> blocks_;  // by the address handed out
  std::set<const void*> freed_;    // addresses freed and not handed out again
  std::map<efi::PhysicalAddress, PageRun> pages_;
  uint64_t installedMemory_ = uint64_t{2} << 30;
  uint64_t changes_ = 0;
  uint64_t failCountdown_ = 0;
  uint64_t serial_ = 0;
  size_t liveBytes_ = 0;
  size_t peakBytes_ = 0;
};

}  // namespace vorn::testfw
