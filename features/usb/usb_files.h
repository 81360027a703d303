// Files on USB drives for screen capture, the flash update and the overclocking profiles: one scan
// of every file-system volume that picks out those on a USB device, the short names "fs%d:\" by
// which the screens address a volume, labels with the size for the drive choosers, and opening,
// reading, writing and listing files by such a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/base/result.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/file_system.h"

namespace vorn::features {

// Every file-system volume in the firmware's handle order, and the USB ones among them. A USB
// volume's name carries its index among all volumes (the path to use); its label counts the USB
// volumes from 0, so the first stick may be fs2:\ and be labelled "fs0:\ [USB 7633 MB]".
struct UsbVolumeList {
  std::vector<efi::Handle> handles;
  std::vector<bool> isUsb;
  std::vector<std::u16string> names;   // "fs%d:\"
  std::vector<std::u16string> labels;  // "fs%d:\ [%d MB]", or the name alone without a size
  // For each USB volume that could be opened, in handle order.
  std::vector<size_t> usbIndex;  // its index among all volumes
  std::vector<std::u16string> usbNames;
  std::vector<std::u16string> usbLabels;  // "fs%d:\ [USB %d MB]" by USB ordinal

  size_t Count() const { return handles.size(); }
  size_t UsbCount() const { return usbIndex.size(); }
};

// The one list the screens share; valid from UsbVolumesScan until UsbVolumesFree.
UsbVolumeList& UsbVolumes();
// Forgets the list and builds it again; EFI_UNSUPPORTED when there is no file system at all.
Result<void> UsbVolumesScan();
// False when no file system exists or the handle list cannot be had.
bool UsbVolumesBuild(UsbVolumeList& list);
void UsbVolumesFree();

// The volume index of a path "fsN:..."; all ones when the number does not fit 64 bits.
uint64_t UsbParseVolumeIndex(std::u16string_view path);
// Removes every leading and trailing `c`.
void WideStrTrimChar(std::u16string& text, char16_t c);

struct FileCloser {
  void operator()(efi::FileProtocol* file) const { file->Close(file); }
};
using FilePtr = std::unique_ptr<efi::FileProtocol, FileCloser>;

// Open modes the screens use.
inline constexpr uint64_t kUsbOpenRead = efi::file_mode::kRead;
inline constexpr uint64_t kUsbOpenCreate = efi::file_mode::kCreate | efi::file_mode::kRead | efi::file_mode::kWrite;

// The file named by "fsN:\dir\name" opened with `mode`; null when the volume is unknown, the path
// names no file (no '\') or the firmware refuses.
FilePtr UsbFileOpen(const UsbVolumeList& list, std::u16string_view path, uint64_t mode);

struct FileData {
  fw::PoolPtr<uint8_t> data;
  size_t size = 0;
  Bytes bytes() const { return Bytes(data.get(), size); }
};
// The whole file from its start, in a pool block of its size. `infoHint` is the first size tried
// for the file's information record (0: a default).
Result<FileData> UsbFileReadAll(efi::FileProtocol* file, size_t infoHint = 0);
// Replaces the file's contents with `data`: written from position 0, cut to that length, flushed.
// Success means the drive took every byte; a short write is EFI_VOLUME_FULL.
Result<void> UsbFileWrite(efi::FileProtocol* file, Bytes data);

struct UsbDirEntry {
  std::u16string name;
  bool isDirectory = false;
  uint64_t size = 0;  // 0 for a directory
  efi::Time modified{};
};
// The directory's entries but ".": its subdirectories (".." among them) and the files whose name
// contains either filter anywhere (case-sensitive, so ".CAP" also lists "A.CAP.TXT").
Result<std::vector<UsbDirEntry>> UsbListDirectory(const UsbVolumeList& list, std::u16string_view path,
                                                  std::u16string_view filter1, std::u16string_view filter2);

}  // namespace vorn::features
