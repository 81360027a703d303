// The storage of the in-memory firmware: firmware volumes on handles with FirmwareVolume2 and a
// device path, FAT-like file systems on handles with SimpleFileSystem and a device path, and disks
// with their partitions on handles with Block IO.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/firmware/block_device.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/file_system.h"
#include "tests/firmware/firmware_volume.h"

namespace vorn::testfw {

class PoolAllocator;
class ProtocolDatabase;
class SystemServices;

class VolumeSet {
 public:
  VolumeSet(ProtocolDatabase& protocols, PoolAllocator& pool, SystemServices& services);
  ~VolumeSet();
  VolumeSet(const VolumeSet&) = delete;
  VolumeSet& operator=(const VolumeSet&) = delete;

  FirmwareVolume& AddFirmwareVolume(const efi::Guid& name);
  // A file system on a new handle. Without a device path it sits on a USB port of its own.
  FileSystemVolume& AddFileSystem(const std::u16string& label, DevicePathBytes devicePath = {},
                                  uint64_t capacity = FileSystemVolume::kDefaultCapacity);
  efi::Handle HandleOf(const FileSystemVolume& volume) const;
  // A disk (or any block device) on a new handle with Block IO and the path.
  BlockDevice& AddBlockDevice(DevicePathBytes devicePath, const BlockDevice::Options& options);
  // A GPT partition of the disk at `diskPath` with a file system on it, as a partition driver
  // makes it: one handle with the disk's path and a hard-drive node, Block IO and the file system.
  FileSystemVolume& AddPartition(const std::u16string& label, const DevicePathBytes& diskPath, uint32_t number,
                                 const efi::Guid& signature);
  // The same partition without a file system (nothing on it the firmware can read).
  BlockDevice& AddBarePartition(const DevicePathBytes& diskPath, uint32_t number, const efi::Guid& signature);
  efi::Handle HandleOf(const BlockDevice& device) const;
  // The medium is pulled out: open files answer EFI_NO_MEDIA and the handle is gone.
  void Remove(FileSystemVolume& volume);
  // Files the driver left open are test failures.
  void ReportLeaks();

 private:
  struct MountedFileSystem {
    std::unique_ptr<FileSystemVolume> volume;
    DevicePathBytes devicePath;
    efi::Handle handle = nullptr;
    std::unique_ptr<BlockDevice> blocks;  // when it sits on a partition
  };
  struct AttachedBlockDevice {
    std::unique_ptr<BlockDevice> device;
    DevicePathBytes devicePath;
    efi::Handle handle = nullptr;
  };

  ProtocolDatabase& protocols_;
  PoolAllocator& pool_;
  SystemServices& services_;
  std::vector<std::unique_ptr<FirmwareVolume>> firmwareVolumes_;
  std::vector<std::unique_ptr<MountedFileSystem>> fileSystems_;
  std::vector<std::unique_ptr<AttachedBlockDevice>> blockDevices_;
  uint8_t nextUsbPort_ = 1;
};

}  // namespace vorn::testfw
