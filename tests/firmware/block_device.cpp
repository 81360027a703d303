/*
 * Fills in a Block IO table whose static callbacks find their device through the structure around
 * the table. Reads are checked against the media record, writes are refused, and reset and flush
 * succeed without doing anything.
 */
#include "tests/firmware/block_device.h"

#include <cstring>

namespace vorn::testfw {
namespace {

constexpr uint64_t kBlockIoRevision = 0x00010000;

}  // namespace

BlockDevice::BlockDevice(const Options& options) {
  media_.mediaId = 1;
  media_.removableMedia = options.removable;
  media_.mediaPresent = options.mediaPresent;
  media_.logicalPartition = options.partition;
  media_.blockSize = options.blockSize;
  media_.ioAlign = 1;
  // The last block is inclusive: 131072 blocks end at 131071. Options must therefore ask for at
  // least one block.
  media_.lastBlock = options.blocks - 1;
  face_.protocol = {kBlockIoRevision, &media_, Reset, ReadBlocks, WriteBlocks, FlushBlocks};
  face_.owner = this;
}

// The cast holds because protocol is the first member of Face, so both share one address.
BlockDevice& BlockDevice::Of(efi::BlockIoProtocol* self) { return *reinterpret_cast<Face*>(self)->owner; }

efi::Status EFIAPI BlockDevice::Reset(efi::BlockIoProtocol*, efi::Boolean) { return efi::status::kSuccess; }

efi::Status EFIAPI BlockDevice::ReadBlocks(efi::BlockIoProtocol* self, uint32_t mediaId, efi::Lba lba,
                                           uintptr_t bufferSize, void* buffer) {
  BlockDevice& device = Of(self);
  const efi::BlockIoMedia& media = device.media_;
  if (!media.mediaPresent) return efi::status::kNoMedia;
  if (mediaId != media.mediaId) return efi::status::kMediaChanged;
  if (buffer == nullptr) return efi::status::kInvalidParameter;
  if (bufferSize % media.blockSize != 0) return efi::status::kBadBufferSize;
  // Testing lba first keeps the subtraction from wrapping. With last block 131071 and lba 131070,
  // two blocks still fit.
  if (lba > media.lastBlock || bufferSize / media.blockSize > media.lastBlock - lba + 1)
    return efi::status::kInvalidParameter;
  // Refused reads are not counted.
  ++device.reads_;
  std::memset(buffer, 0, bufferSize);
  return efi::status::kSuccess;
}

efi::Status EFIAPI BlockDevice::WriteBlocks(efi::BlockIoProtocol*, uint32_t, efi::Lba, uintptr_t, const void*) {
  return efi::status::kWriteProtected;
}

efi::Status EFIAPI BlockDevice::FlushBlocks(efi::BlockIoProtocol*) { return efi::status::kSuccess; }

}  // namespace vorn::testfw
