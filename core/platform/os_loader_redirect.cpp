// The platform may ask, before an EFI boot, for another operating system's loader to start
// instead: the loader in the named folder of the first fixed disk that has it.
#include <string>

#include "core/boot/boot_device.h"
#include "core/platform/platform_hooks.h"
#include "core/util/events.h"
#include "platform/services/device_path.h"
#include "platform/uefi/protocols/block_io.h"
#include "platform/uefi/protocols/file_system.h"
#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/protocols/platform_interfaces.h"

namespace vorn::engine {
namespace {

// The folder name as the platform wrote it, which need not be terminated within its field.
std::u16string FolderOf(const efi::OsLoaderRedirectRecord& record) {
  std::u16string folder;
  for (char16_t c : record.folder) {
    if (c == 0) break;
    folder.push_back(c);
  }
  return folder;
}

bool OnFixedDisk(efi::Handle volume) {
  auto blocks = fw::HandleProtocol<efi::BlockIoProtocol>(volume, efi::kBlockIoProtocolGuid);
  return blocks && (*blocks)->media != nullptr && !(*blocks)->media->removableMedia;
}

bool FileExists(efi::Handle volume, const std::u16string& path) {
  auto fileSystem = fw::HandleProtocol<efi::SimpleFileSystemProtocol>(volume, efi::kSimpleFileSystemProtocolGuid);
  if (!fileSystem) return false;
  efi::FileProtocol* root = nullptr;
  if (efi::IsError((*fileSystem)->OpenVolume(*fileSystem, &root)) || root == nullptr) return false;
  efi::FileProtocol* file = nullptr;
  const bool found = !efi::IsError(root->Open(root, &file, path.c_str(), efi::file_mode::kRead, 0)) && file != nullptr;
  if (found) file->Close(file);
  root->Close(root);
  return found;
}

void LoaderStart(efi::Handle volume, const std::u16string& path) {
  auto filePath = fw::FilePathDevicePath(volume, path);
  if (!filePath) return;
  efi::Handle image = nullptr;
  if (efi::IsError(fw::Boot().LoadImage(true, fw::ImageHandle(), filePath->get(), nullptr, 0, &image))) return;
  SignalProtocolGuid(kBeforeEfiBootSignalGuid);
  if (efi::IsError(fw::Boot().StartImage(image, nullptr, nullptr))) fw::Boot().UnloadImage(image);
}

}  // namespace

void OsLoaderRedirect() {
  auto loader = fw::LocateProtocol<efi::PlatformOsLoader>(efi::kPlatformOsLoaderGuid);
  if (!loader) return;
  efi::OsLoaderRedirectRecord record{};
  (*loader)->RedirectRead(&record);
  if (record.mode != efi::kOsLoaderRedirect) return;
  if (uint8_t((*loader)->RedirectArmed()) == 0) return;

  const std::u16string path = u"EFI\\" + FolderOf(record) + u"\\Boot\\bootmgfw.efi";
  auto volumes = fw::LocateHandles(efi::kSimpleFileSystemProtocolGuid);
  if (!volumes) return;
  for (efi::Handle volume : *volumes)
    if (OnFixedDisk(volume) && FileExists(volume, path)) LoaderStart(volume, path);
}

}  // namespace vorn::engine
