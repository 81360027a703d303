#include "toolkit/files/volume_lists.h"

#include <cstddef>

#include "platform/base/bytes.h"
#include "platform/uefi/protocols/block_io.h"
#include "platform/uefi/protocols/firmware_volume.h"
#include "platform/uefi/protocols/load_file.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::toolkit {
namespace {

fw::HandleBuffer HandlesWith(const efi::Guid& protocol) {
  auto handles = fw::LocateHandles(protocol);
  return handles ? std::move(*handles) : fw::HandleBuffer();
}

struct RootCloser {
  void operator()(efi::FileProtocol* root) const { root->Close(root); }
};

// The volume's label from its EFI_FILE_SYSTEM_INFO, asked first for its size.
std::optional<std::u16string> LabelOf(efi::Handle handle) {
  auto fileSystem = fw::HandleProtocol<efi::SimpleFileSystemProtocol>(handle, efi::kSimpleFileSystemProtocolGuid);
  if (!fileSystem) return std::nullopt;
  efi::FileProtocol* opened = nullptr;
  if (efi::IsError((*fileSystem)->OpenVolume(*fileSystem, &opened)) || opened == nullptr) return std::nullopt;
  std::unique_ptr<efi::FileProtocol, RootCloser> root(opened);
  uintptr_t size = 0;
  if (root->GetInfo(root.get(), &efi::kFileSystemInfoGuid, &size, nullptr) != efi::status::kBufferTooSmall)
    return std::nullopt;
  HeapPtr<uint8_t> info(static_cast<uint8_t*>(HeapAllocZero(size)));
  if (!info) return std::nullopt;
  uintptr_t filled = size;
  if (efi::IsError(root->GetInfo(root.get(), &efi::kFileSystemInfoGuid, &filled, info.get())) ||
      filled < offsetof(efi::FileSystemInfo, volumeLabel) || filled > size)
    return std::nullopt;
  // The label runs to its terminator or to the end of the record, whichever comes first.
  ByteReader in(Bytes(info.get(), filled));
  if (!in.Skip(offsetof(efi::FileSystemInfo, volumeLabel))) return std::nullopt;
  std::u16string label;
  while (auto unit = in.U16()) {
    if (*unit == 0) break;
    label.push_back(char16_t(*unit));
  }
  return label;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool LabelBegins(const std::u16string& label, std::string_view prefix) {
  if (prefix.size() > label.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char wanted = prefix[i] == '_' ? ' ' : prefix[i];
    if (LowerAscii(char(label[i] & 0xFF)) != LowerAscii(wanted)) return false;
  }
  return true;
}

}  // namespace

VolumeLists VolumeLists::Take() {
  VolumeLists lists;
  lists.blockIo = HandlesWith(efi::kBlockIoProtocolGuid);
  lists.firmwareVolumes = HandlesWith(efi::kFirmwareVolume2ProtocolGuid);
  lists.loadFile = HandlesWith(efi::kLoadFileProtocolGuid);
  lists.fileSystems = HandlesWith(efi::kSimpleFileSystemProtocolGuid);
  lists.labels.reserve(lists.fileSystems.size());
  for (efi::Handle handle : lists.fileSystems) lists.labels.push_back(LabelOf(handle));
  return lists;
}

std::optional<size_t> VolumeLists::FileSystemIndexOf(efi::Handle handle) const {
  for (size_t i = 0; i < fileSystems.size(); ++i)
    if (fileSystems[i] == handle) return i;
  return std::nullopt;
}

std::optional<size_t> VolumeLists::FileSystemByLabel(std::string_view prefix) const {
  for (size_t i = 0; i < labels.size(); ++i)
    if (labels[i] && LabelBegins(*labels[i], prefix)) return i;
  return std::nullopt;
}

}  // namespace vorn::toolkit
