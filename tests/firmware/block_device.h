// A block device of the in-memory firmware behind Block IO: a whole disk or one partition of it.
// Its blocks read as zeros; the reads are counted so that a test can see who touched the medium.
#pragma once

#include <cstdint>

#include "platform/uefi/protocols/block_io.h"

namespace vorn::testfw {

class BlockDevice {
 public:
  struct Options {
    uint32_t blockSize = 512;
    uint64_t blocks = 131072;  // 64 MiB of 512-byte blocks
    bool partition = false;
    bool mediaPresent = true;
    bool removable = false;
  };

  explicit BlockDevice(const Options& options);
  BlockDevice(const BlockDevice&) = delete;
  BlockDevice& operator=(const BlockDevice&) = delete;

  efi::BlockIoProtocol* Protocol() { return &face_.protocol; }
  efi::BlockIoMedia& Media() { return media_; }
  uint64_t Reads() const { return reads_; }

 private:
  struct Face {
    efi::BlockIoProtocol protocol;
    BlockDevice* owner;
  };
  static BlockDevice& Of(efi::BlockIoProtocol* self);
  static efi::Status EFIAPI Reset(efi::BlockIoProtocol* self, efi::Boolean extendedVerification);
  static efi::Status EFIAPI ReadBlocks(efi::BlockIoProtocol* self, uint32_t mediaId, efi::Lba lba, uintptr_t bufferSize,
                                       void* buffer);
  static efi::Status EFIAPI WriteBlocks(efi::BlockIoProtocol* self, uint32_t mediaId, efi::Lba lba,
                                        uintptr_t bufferSize, const void* buffer);
  static efi::Status EFIAPI FlushBlocks(efi::BlockIoProtocol* self);

  efi::BlockIoMedia media_{};
  Face face_;
  uint64_t reads_ = 0;
};

}  // namespace vorn::testfw
