// Disk Info: what a storage bus driver knows of a disk it found: which IDE channel and device
// (master or slave) it sits on, and its IDENTIFY data.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kDiskInfoProtocolGuid = {
    0xD432A67F, 0x14DC, 0x484B, {0xB3, 0xBB, 0x3F, 0x02, 0x91, 0x84, 0x93, 0x27}};

struct DiskInfoProtocol {
  Guid interface;  // the bus the disk is on
  void* inquiry;
  Status EFIAPI (*Identify)(DiskInfoProtocol* self, void* data, uint32_t* size);
  void* senseData;
  Status EFIAPI (*WhichIde)(DiskInfoProtocol* self, uint32_t* channel, uint32_t* device);
};
static_assert(offsetof(DiskInfoProtocol, WhichIde) == 40);

}  // namespace efi
