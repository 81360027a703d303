#include "netupdate/client/usb_copy.h"

#include <string>

#include "netupdate/client/client_trace.h"
#include "platform/services/device_path.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/device_path.h"
#include "platform/uefi/protocols/file_system.h"

namespace vorn::net {
namespace {

constexpr uint8_t kAcpiDevice = 0x01;
constexpr std::u16string_view kImageExtension = u".CAP";
// The longest name kept, extension included (a FAT long name holds 255).
constexpr size_t kCopyNameLimit = 64;
constexpr std::string_view kUnfitCharacters = "\\/:*?\"<>|";
constexpr uint64_t kCreateReadWrite = efi::file_mode::kCreate | efi::file_mode::kRead | efi::file_mode::kWrite;
constexpr uint64_t kReadWrite = efi::file_mode::kRead | efi::file_mode::kWrite;

// A file opened on a volume, closed with its owner.
class OpenFile {
 public:
  explicit OpenFile(efi::FileProtocol* file = nullptr) : file_(file) {}
  OpenFile(OpenFile&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
  ~OpenFile() {
    // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult): as in Result, a failed TRY
    if (file_ != nullptr) file_->Close(file_);
  }
  efi::FileProtocol* get() const { return file_; }
  efi::FileProtocol* release() { return std::exchange(file_, nullptr); }

 private:
  efi::FileProtocol* file_;
};

Result<OpenFile> Open(efi::FileProtocol* folder, const std::u16string& name, uint64_t mode) {
  efi::FileProtocol* file = nullptr;
  TRY_STATUS(folder->Open(folder, &file, name.c_str(), mode, 0));
  return OpenFile(file);
}

Result<void> WriteToVolume(efi::Handle handle, const std::u16string& path, Bytes contents) {
  auto* volume = TRY(fw::HandleProtocol<efi::SimpleFileSystemProtocol>(handle, efi::kSimpleFileSystemProtocolGuid));
  efi::FileProtocol* rootFile = nullptr;
  TRY_STATUS(volume->OpenVolume(volume, &rootFile));
  OpenFile root(rootFile);
  // An older file of the name goes first, so that none of its tail outlives the new contents.
  if (auto old = Open(root.get(), path, kReadWrite)) {
    efi::FileProtocol* file = old->release();
    TRY_STATUS(file->Delete(file));
  }
  auto file = TRY(Open(root.get(), path, kCreateReadWrite));
  uintptr_t size = contents.size();
  TRY_STATUS(file.get()->Write(file.get(), &size, contents.data()));
  if (size != contents.size()) return Fail(status::kVolumeFull);
  efi::FileProtocol* written = file.release();
  return Check(written->Close(written));
}

}  // namespace

bool IsRootBridgeUsbPath(Bytes devicePath) {
  auto path = fw::DevicePathView::Parse(devicePath);
  if (!path) return false;
  constexpr struct {
    uint8_t type;
    uint8_t subType;
  } kWanted[] = {
      {efi::device_path::kAcpi, kAcpiDevice},
      {efi::device_path::kHardware, efi::device_path::kHardwarePci},
      {efi::device_path::kMessaging, efi::device_path::kMessagingUsb},
  };
  size_t i = 0;
  for (const fw::DevicePathNode node : *path) {
    if (!node.Is(kWanted[i].type, kWanted[i].subType)) return false;
    if (++i == std::size(kWanted)) return true;
  }
  return false;
}

std::optional<std::u16string> UsbCopyName(std::string_view indexPath) {
  const size_t slash = indexPath.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? indexPath : indexPath.substr(slash + 1);
  const std::string_view stem = name.substr(0, name.rfind('.'));
  if (stem.empty() || stem == "." || stem == ".." || stem.size() + kImageExtension.size() > kCopyNameLimit)
    return std::nullopt;
  std::u16string out;
  for (char c : stem) {
    if (c < ' ' || c > '~' || kUnfitCharacters.find(c) != std::string_view::npos) return std::nullopt;
    out.push_back(char16_t(c));
  }
  return out + std::u16string(kImageExtension);
}

efi::Status CopyFileToUsb(std::u16string_view fileName, Bytes contents) {
  auto handles = fw::LocateHandles(efi::kSimpleFileSystemProtocolGuid);
  if (!handles) return handles.status();
  const std::u16string path = u"\\" + std::u16string(fileName);
  efi::Status last = status::kNotFound;
  for (efi::Handle handle : *handles) {
    auto* node = fw::HandleProtocol<efi::DevicePathProtocol>(handle, efi::kDevicePathProtocolGuid).value_or(nullptr);
    auto view = fw::DevicePathView::Of(node);
    if (!view || !IsRootBridgeUsbPath(view->WithEnd())) continue;
    last = WriteToVolume(handle, path, contents).status();
    Trace("Copy to USB volume: %r\n", last);
  }
  return last;
}

}  // namespace vorn::net
