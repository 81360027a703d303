// Whole disks: the block device with its medium, and byte-addressed reads through Disk IO.
#pragma once

#include "platform/uefi/base.h"
#include "platform/uefi/protocols/misc.h"

namespace efi {

struct BlockIoMedia {
  uint32_t mediaId;
  Boolean removableMedia;
  Boolean mediaPresent;
  Boolean logicalPartition;
  Boolean readOnly;
  Boolean writeCaching;
  uint32_t blockSize;
  uint32_t ioAlign;
  Lba lastBlock;
};
static_assert(offsetof(BlockIoMedia, blockSize) == 12);
static_assert(offsetof(BlockIoMedia, lastBlock) == 24);

struct BlockIoProtocol {
  uint64_t revision;
  BlockIoMedia* media;
  Status EFIAPI (*Reset)(BlockIoProtocol* self, Boolean extendedVerification);
  Status EFIAPI (*ReadBlocks)(BlockIoProtocol* self, uint32_t mediaId, Lba lba, uintptr_t bufferSize, void* buffer);
  Status EFIAPI (*WriteBlocks)(BlockIoProtocol* self, uint32_t mediaId, Lba lba, uintptr_t bufferSize,
                               const void* buffer);
  Status EFIAPI (*FlushBlocks)(BlockIoProtocol* self);
};

struct DiskIoProtocol {
  uint64_t revision;
  Status EFIAPI (*ReadDisk)(DiskIoProtocol* self, uint32_t mediaId, uint64_t offset, uintptr_t bufferSize,
                            void* buffer);
  Status EFIAPI (*WriteDisk)(DiskIoProtocol* self, uint32_t mediaId, uint64_t offset, uintptr_t bufferSize,
                             const void* buffer);
};

}  // namespace efi
