/*
 * Builds the storage a test asks for and publishes it in the protocol database, one handle for
 * each volume, disk or partition. Each Add method creates the object, installs its interfaces
 * together with a device path and keeps the object in a list. The database is given raw pointers
 * into these objects, so they are held through unique_ptr and stay at their addresses while the
 * lists grow. A partition with a file system is made by AddFileSystem and then given Block IO on
 * the same handle.
 */
#include "tests/firmware/volume_set.h"

#include <string>

#include "platform/uefi/protocols/device_path.h"
#include "platform/uefi/protocols/misc.h"
#include "tests/firmware/fault.h"
#include "tests/firmware/protocol_database.h"
#include "tests/firmware/system_services.h"

namespace vorn::testfw {
namespace {

// The USB controller the file systems hang off when a test gives no path of its own.
constexpr uint8_t kUsbControllerDevice = 0x1D;

}  // namespace

VolumeSet::VolumeSet(ProtocolDatabase& protocols, PoolAllocator& pool, SystemServices& services)
    : protocols_(protocols), pool_(pool), services_(services) {}

VolumeSet::~VolumeSet() = default;

// The reference stays good when more volumes are added, since the vector moves only the pointers.
FirmwareVolume& VolumeSet::AddFirmwareVolume(const efi::Guid& name) {
  firmwareVolumes_.push_back(std::make_unique<FirmwareVolume>(pool_, name));
  FirmwareVolume& volume = *firmwareVolumes_.back();
  protocols_.InstallMultiple(&volume.handle,
                             {{&efi::kFirmwareVolume2ProtocolGuid, volume.Protocol()},
                              {&efi::kDevicePathProtocolGuid, const_cast<uint8_t*>(volume.DevicePath().data())}});
  return volume;
}

FileSystemVolume& VolumeSet::AddFileSystem(const std::u16string& label, DevicePathBytes devicePath, uint64_t capacity) {
  auto mounted = std::make_unique<MountedFileSystem>();
  // The volume asks this callback for the time, so the services have to outlive the volume. It
  // reads the machine's clock at each call instead of fixing a time now.
  mounted->volume = std::make_unique<FileSystemVolume>(label, capacity, [this] {
    efi::Time now{};
    services_.GetTime(&now, nullptr);
    return now;
  });
  // Default paths differ by port: the first such volume gets 1, the next 2. The path is stored
  // before installation because the database receives a pointer to its bytes.
  mounted->devicePath =
      devicePath.empty() ? Path({PciNode(kUsbControllerDevice, 0), UsbNode(nextUsbPort_++, 0)}) : std::move(devicePath);
  protocols_.InstallMultiple(&mounted->handle, {{&efi::kSimpleFileSystemProtocolGuid, mounted->volume->Protocol()},
                                                {&efi::kDevicePathProtocolGuid, mounted->devicePath.data()}});
  fileSystems_.push_back(std::move(mounted));
  return *fileSystems_.back()->volume;
}

BlockDevice& VolumeSet::AddBlockDevice(DevicePathBytes devicePath, const BlockDevice::Options& options) {
  auto attached = std::make_unique<AttachedBlockDevice>();
  attached->device = std::make_unique<BlockDevice>(options);
  // The path must be in its final place before its data pointer is handed out below, and must not
  // change afterwards.
  attached->devicePath = std::move(devicePath);
  protocols_.InstallMultiple(&attached->handle, {{&efi::kBlockIoProtocolGuid, attached->device->Protocol()},
                                                 {&efi::kDevicePathProtocolGuid, attached->devicePath.data()}});
  blockDevices_.push_back(std::move(attached));
  return *blockDevices_.back()->device;
}

FileSystemVolume& VolumeSet::AddPartition(const std::u16string& label, const DevicePathBytes& diskPath, uint32_t number,
                                          const efi::Guid& signature) {
  // The disk's path has to finish with an end node, which is cut off here and put back after the
  // partition's node: disk, end becomes disk, hard drive, end.
  DevicePathBytes path(diskPath.begin(), diskPath.end() - EndNode().size());
  const auto node = HardDriveNode(number, signature);
  path.insert(path.end(), node.begin(), node.end());
  const auto end = EndNode();
  path.insert(path.end(), end.begin(), end.end());
  FileSystemVolume& volume = AddFileSystem(label, path);
  // AddFileSystem has just appended this entry, so the last one is the partition's; nothing may be
  // added in between.
  MountedFileSystem& mounted = *fileSystems_.back();
  mounted.blocks = std::make_unique<BlockDevice>(BlockDevice::Options{.partition = true});
  // Installing on the existing handle puts Block IO beside the file system instead of on a handle
  // of its own.
  protocols_.Install(&mounted.handle, &efi::kBlockIoProtocolGuid, mounted.blocks->Protocol());
  return volume;
}

// Builds the same path as AddPartition but goes through AddBlockDevice, so the handle carries no
// file system and the device is listed among the block devices.
BlockDevice& VolumeSet::AddBarePartition(const DevicePathBytes& diskPath, uint32_t number, const efi::Guid& signature) {
  DevicePathBytes path(diskPath.begin(), diskPath.end() - EndNode().size());
  const auto node = HardDriveNode(number, signature);
  path.insert(path.end(), node.begin(), node.end());
  const auto end = EndNode();
  path.insert(path.end(), end.begin(), end.end());
  return AddBlockDevice(std::move(path), BlockDevice::Options{.partition = true});
}

efi::Handle VolumeSet::HandleOf(const BlockDevice& device) const {
  for (const auto& attached : blockDevices_)
    if (attached->device.get() == &device) return attached->handle;
  // The block device of a partition with a file system belongs to its mounted entry, not to the
  // list above. Entries without one hold null and cannot match.
  for (const auto& mounted : fileSystems_)
    if (mounted->blocks.get() == &device) return mounted->handle;
  return nullptr;
}

// Null means that the volume is not in this set or has been removed.
efi::Handle VolumeSet::HandleOf(const FileSystemVolume& volume) const {
  for (const auto& mounted : fileSystems_)
    if (mounted->volume.get() == &volume) return mounted->handle;
  return nullptr;
}

void VolumeSet::Remove(FileSystemVolume& volume) {
  for (auto& mounted : fileSystems_) {
    // A null handle marks a volume already removed, so a second removal does nothing.
    if (mounted->volume.get() != &volume || mounted->handle == nullptr) continue;
    // The medium goes first, so anything that touches the volume during the uninstalls already
    // finds it gone.
    volume.Vanish();
    // A handle lasts as long as any protocol is on it, so a partition's Block IO has to go too.
    if (mounted->blocks != nullptr)
      protocols_.Uninstall(mounted->handle, &efi::kBlockIoProtocolGuid, mounted->blocks->Protocol());
    protocols_.UninstallMultiple(mounted->handle, {{&efi::kSimpleFileSystemProtocolGuid, volume.Protocol()},
                                                   {&efi::kDevicePathProtocolGuid, mounted->devicePath.data()}});
    // The entry itself stays: the caller's reference remains usable, and ReportLeaks still counts
    // files left open on the removed volume.
    mounted->handle = nullptr;
  }
}

void VolumeSet::ReportLeaks() {
  for (const auto& mounted : fileSystems_) {
    const size_t open = mounted->volume->OpenFiles();
    if (open != 0) {
      // Each UTF-16 unit is narrowed to a char, so only ASCII labels come out unchanged in the
      // message.
      const std::string label(mounted->volume->Label().begin(), mounted->volume->Label().end());
      Fault(std::to_string(open) + " file(s) left open on volume \"" + label + "\"");
    }
  }
}

}  // namespace vorn::testfw
