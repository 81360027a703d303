// Block devices: whole disks and the partitions on them, read and written in blocks.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

// kBlockIoProtocolGuid lives with the other storage GUIDs in misc.h.

struct BlockIoMedia {
  uint32_t mediaId;
  Boolean removableMedia;
  Boolean mediaPresent;
  Boolean logicalPartition;  // a partition of a disk, not the disk itself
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
static_assert(offsetof(BlockIoProtocol, ReadBlocks) == 24);

}  // namespace efi
