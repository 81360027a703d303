// Byte-addressed reads and writes of a block device.
#pragma once

#include "platform/uefi/base.h"
#include "platform/uefi/protocols/misc.h"

namespace efi {

// kDiskIoProtocolGuid lives with the other storage GUIDs in misc.h.

struct DiskIoProtocol {
  uint64_t revision;
  Status EFIAPI (*ReadDisk)(DiskIoProtocol* self, uint32_t mediaId, uint64_t offset, uintptr_t bufferSize,
                            void* buffer);
  Status EFIAPI (*WriteDisk)(DiskIoProtocol* self, uint32_t mediaId, uint64_t offset, uintptr_t bufferSize,
                             const void* buffer);
};

}  // namespace efi
