/*
 * Serves pool blocks and page runs from the host heap and checks how they are used. Each pool
 * block lies between a header and a trailer with known contents, which Free and ReportLeaks
 * compare to find writes outside the block; page runs have no such guards. The maps of live blocks
 * and runs are the authority for frees, size queries and leak reports, so a pointer not found
 * there is not released. Misuse goes to Fault, and a failed free also returns an error status.
 */
#include "tests/firmware/pool_allocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "tests/firmware/fault.h"

namespace vorn::testfw {
namespace {

constexpr uint64_t kHeaderMagic = 0x4C4F4F5042524F56;  // "VORBPOOL"
constexpr size_t kHeaderSize = 32;                     // keeps the data 16-byte aligned
constexpr size_t kTrailerSize = 16;
constexpr uint8_t kTrailerByte = 0xCD;
// Fresh pool is not zeroed by real firmware; a fill shows code that relies on it being so.
constexpr uint8_t kFreshByte = 0xAF;
constexpr size_t kPageSize = 4096;

// Memory is laid out as header, data, trailer: a 100-byte request takes 32 + 100 + 16 = 148 bytes,
// and the caller's pointer is 32 bytes in. With the magic at both ends, a write just before the
// data hits magicAgain.
struct Header {
  uint64_t magic;
  uint64_t size;
  uint64_t serial;
  uint64_t magicAgain;
};
static_assert(sizeof(Header) == kHeaderSize);

// Valid for pool data only; page runs have no header in front of them.
uint8_t* RawOf(void* data) { return static_cast<uint8_t*>(data) - kHeaderSize; }

std::string Describe(const void* data, size_t size, uint64_t serial) {
  return "block " + std::to_string(serial) + " of " + std::to_string(size) + " bytes at " +
         std::to_string(reinterpret_cast<uintptr_t>(data));
}

}  // namespace

PoolAllocator::~PoolAllocator() {
  for (auto& [data, block] : blocks_) std::free(RawOf(data));
  for (auto& [address, run] : pages_) std::free(reinterpret_cast<void*>(address));
}

bool PoolAllocator::IsPoolType(efi::MemoryType type) {
  using efi::MemoryType;
  // Types outside the list fall to the range test: conventional memory, type 7, is far below
  // 0x70000000 and is refused.
  switch (type) {
    case MemoryType::LoaderCode:
    case MemoryType::LoaderData:
    case MemoryType::BootServicesCode:
    case MemoryType::BootServicesData:
    case MemoryType::RuntimeServicesCode:
    case MemoryType::RuntimeServicesData:
    case MemoryType::AcpiReclaim:
    case MemoryType::AcpiNvs: return true;
    default:
      // OEM and OS types live at the top of the range.
      return uint32_t(type) >= 0x70000000;
  }
}

// Zero means no failure is pending. With failCountdown_ at 3, two calls pass, the third takes it
// from 1 to 0 and fails, and later calls pass again.
bool PoolAllocator::TakeInjectedFailure() {
  if (failCountdown_ == 0) return false;
  return --failCountdown_ == 0;
}

efi::Status PoolAllocator::Allocate(efi::MemoryType type, size_t size, void** buffer) {
  if (buffer == nullptr || !IsPoolType(type)) return efi::status::kInvalidParameter;
  // Calls with bad arguments have already returned, so they do not use up the countdown. Page
  // allocations do not touch it.
  if (TakeInjectedFailure()) return efi::status::kOutOfResources;
  // The 1 TiB cap also keeps the sum of size, header and trailer below from overflowing.
  if (size > (size_t{1} << 40)) return efi::status::kOutOfResources;
  auto* raw = static_cast<uint8_t*>(std::malloc(kHeaderSize + size + kTrailerSize));
  if (raw == nullptr) return efi::status::kOutOfResources;
  const uint64_t serial = ++serial_;
  const Header header{kHeaderMagic, size, serial, kHeaderMagic};
  std::memcpy(raw, &header, sizeof header);
  std::memset(raw + kHeaderSize, kFreshByte, size);
  std::memset(raw + kHeaderSize + size, kTrailerByte, kTrailerSize);
  void* data = raw + kHeaderSize;
  blocks_[data] = Block{size, type, serial, false};
  // MemoryMap reports this count as the map key, so a pool allocation or free makes an earlier key
  // out of date.
  ++changes_;
  // The host heap can hand out an address again; once live, it no longer belongs among the freed
  // ones.
  freed_.erase(data);
  liveBytes_ += size;
  if (liveBytes_ > peakBytes_) peakBytes_ = liveBytes_;
  *buffer = data;
  return efi::status::kSuccess;
}

bool PoolAllocator::CheckGuards(void* data, const Block& block) {
  Header header;
  std::memcpy(&header, RawOf(data), sizeof header);
  bool intact = true;
  if (header.magic != kHeaderMagic || header.magicAgain != kHeaderMagic || header.size != block.size ||
      header.serial != block.serial) {
    Fault("pool " + Describe(data, block.size, block.serial) + ": its header was overwritten (write before the block)");
    intact = false;
  }
  // The trailer is located by the size in the map and not the one in the header, so a damaged
  // header does not misdirect this check.
  const uint8_t* trailer = static_cast<uint8_t*>(data) + block.size;
  for (size_t i = 0; i < kTrailerSize; ++i) {
    if (trailer[i] != kTrailerByte) {
      Fault("pool " + Describe(data, block.size, block.serial) + ": written past its end");
      intact = false;
      break;
    }
  }
  return intact;
}

efi::Status PoolAllocator::Free(void* buffer) {
  if (buffer == nullptr) return efi::status::kInvalidParameter;
  const auto found = blocks_.find(buffer);
  if (found == blocks_.end()) {
    // The set of freed addresses only chooses the message; the memory behind the pointer is not
    // read in either case.
    if (freed_.count(buffer) != 0) {
      Fault("FreePool: double free of " + std::to_string(reinterpret_cast<uintptr_t>(buffer)));
    } else {
      Fault("FreePool: " + std::to_string(reinterpret_cast<uintptr_t>(buffer)) + " is not a pool block");
    }
    return efi::status::kInvalidParameter;
  }
  // A damaged block is reported but still released, so the result is not used here.
  CheckGuards(buffer, found->second);
  // The size is read before the erase, which invalidates found.
  liveBytes_ -= found->second.size;
  blocks_.erase(found);
  ++changes_;
  freed_.insert(buffer);
  std::free(RawOf(buffer));
  return efi::status::kSuccess;
}

efi::Status PoolAllocator::AllocatePages(efi::AllocateType type, efi::MemoryType memoryType, size_t pages,
                                         efi::PhysicalAddress* memory) {
  if (memory == nullptr || !IsPoolType(memoryType)) return efi::status::kInvalidParameter;
  // 2^28 pages of 4 KiB are 1 TiB, so the byte count passed to aligned_alloc cannot overflow. A
  // request for zero pages fails the same way.
  if (pages == 0 || pages > (size_t{1} << 28)) return efi::status::kOutOfResources;
  // The host cannot place memory at a chosen address.
  if (type == efi::AllocateType::Address) return efi::status::kNotFound;
  if (type != efi::AllocateType::AnyPages && type != efi::AllocateType::MaxAddress)
    return efi::status::kInvalidParameter;
  void* run = std::aligned_alloc(kPageSize, pages * kPageSize);
  if (run == nullptr) return efi::status::kOutOfResources;
  const auto address = reinterpret_cast<efi::PhysicalAddress>(run);
  // For MaxAddress, *memory comes in as the highest address the last byte may have. One page at
  // 0x10000 ends at 0x10FFF, so a limit of 0x10FFF accepts it and 0x10FFE does not.
  if (type == efi::AllocateType::MaxAddress && address + pages * kPageSize - 1 > *memory) {
    std::free(run);
    return efi::status::kNotFound;
  }
  std::memset(run, kFreshByte, pages * kPageSize);
  pages_[address] = PageRun{pages, false};
  *memory = address;
  return efi::status::kSuccess;
}

efi::Status PoolAllocator::FreePages(efi::PhysicalAddress memory, size_t pages) {
  if (memory % kPageSize != 0) return efi::status::kInvalidParameter;
  const auto found = pages_.find(memory);
  // A run is given back whole, from its first page and with its original count. Freeing 1 page of
  // a 4-page run is a fault and leaves the run allocated.
  if (found == pages_.end() || found->second.pages != pages) {
    Fault("FreePages: " + std::to_string(pages) + " pages at " + std::to_string(memory) + " were not allocated so");
    return efi::status::kNotFound;
  }
  pages_.erase(found);
  std::free(reinterpret_cast<void*>(memory));
  return efi::status::kSuccess;
}

efi::Status PoolAllocator::MemoryMap(uintptr_t* mapSize, efi::MemoryDescriptor* map, uintptr_t* mapKey,
                                     uintptr_t* descriptorSize, uint32_t* descriptorVersion) const {
  // Real maps pad their descriptors; callers must step by the size reported, never by sizeof.
  constexpr size_t kDescriptorStride = sizeof(efi::MemoryDescriptor) + 8;
  constexpr uint64_t kLowMemoryEnd = 0x9F000;
  constexpr uint64_t kHighMemoryStart = 0x100000;
  constexpr uint64_t kFirmwareShare = 64ull << 20;  // the top, where the firmware itself sits
  constexpr uint64_t kCacheableWriteBack = 0x8;
  if (mapSize == nullptr) return efi::status::kInvalidParameter;
  // The floor of 1 + 2 * 64 = 129 MiB keeps the subtraction below from wrapping. With 2 GiB
  // installed, the middle entry covers 2048 - 64 - 1 = 1983 MiB, or 507,648 pages.
  const uint64_t top = std::max(installedMemory_, kHighMemoryStart + 2 * kFirmwareShare);
  const efi::MemoryDescriptor entries[] = {
      {efi::MemoryType::Conventional, 0, 0, 0, kLowMemoryEnd / kPageSize, kCacheableWriteBack},
      {efi::MemoryType::Conventional, 0, kHighMemoryStart, 0, (top - kFirmwareShare - kHighMemoryStart) / kPageSize,
       kCacheableWriteBack},
      {efi::MemoryType::BootServicesData, 0, top - kFirmwareShare, 0, kFirmwareShare / kPageSize, kCacheableWriteBack},
  };
  const size_t needed = std::size(entries) * kDescriptorStride;
  if (descriptorSize != nullptr) *descriptorSize = kDescriptorStride;
  if (descriptorVersion != nullptr) *descriptorVersion = efi::kMemoryDescriptorVersion;
  // Callers usually ask first with size 0 and no buffer, so the needed size is reported before the
  // other pointers are required.
  if (*mapSize < needed) {
    *mapSize = needed;
    return efi::status::kBufferTooSmall;
  }
  if (map == nullptr || mapKey == nullptr || descriptorSize == nullptr || descriptorVersion == nullptr)
    return efi::status::kInvalidParameter;
  auto* out = reinterpret_cast<uint8_t*>(map);
  // Clears the extra bytes after each descriptor, which the copies below do not fill.
  std::memset(out, 0, needed);
  for (size_t i = 0; i < std::size(entries); ++i)
    std::memcpy(out + i * kDescriptorStride, &entries[i], sizeof entries[i]);
  *mapSize = needed;
  *mapKey = changes_;
  return efi::status::kSuccess;
}

size_t PoolAllocator::SizeOf(const void* block) const {
  const auto found = blocks_.find(const_cast<void*>(block));
  // Only the exact start of a live block is known; other pointers give 0, as does a block of size
  // zero.
  return found == blocks_.end() ? 0 : found->second.size;
}

void PoolAllocator::ForgiveCurrent() {
  // Forgiving affects the leak report alone; blocks allocated later start out unforgiven.
  for (auto& [data, block] : blocks_) block.forgiven = true;
  for (auto& [address, run] : pages_) run.forgiven = true;
}

void PoolAllocator::ReportLeaks() {
  for (auto& [data, block] : blocks_) {
    // Blocks still live have not passed through Free, so their guards are checked here, forgiven
    // or not.
    CheckGuards(data, block);
    if (!block.forgiven) Fault("leaked pool " + Describe(data, block.size, block.serial));
  }
  for (auto& [address, run] : pages_) {
    if (!run.forgiven) Fault("leaked " + std::to_string(run.pages) + " pages at " + std::to_string(address));
  }
}

}  // namespace vorn::testfw
