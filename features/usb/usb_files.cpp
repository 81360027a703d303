#include "features/usb/usb_files.h"

#include <cstddef>
#include <limits>

#include "platform/base/format.h"
#include "platform/services/device_path.h"
#include "platform/uefi/protocols/device_path.h"

namespace vorn::features {
namespace {

// Information records are grown to what the firmware asks for, but no further than this.
constexpr size_t kDefaultInfoSize = 288;
constexpr size_t kMaxInfoSize = 64 * 1024;
constexpr unsigned kMebibyteShift = 20;
constexpr char16_t kVolumeSeparator = u':';
constexpr char16_t kPathSeparator = u'\\';
constexpr std::u16string_view kCurrentDirectory = u".";

UsbVolumeList gVolumes;

// A volume counts as USB when a USB node comes before any other messaging node and it is no CD.
bool IsUsbPath(efi::Handle handle) {
  auto raw = fw::HandleProtocol<efi::DevicePathProtocol>(handle, efi::kDevicePathProtocolGuid);
  if (!raw) return false;
  auto path = fw::DevicePathView::Of(*raw);
  if (!path) return false;
  bool usb = false;
  for (const fw::DevicePathNode node : *path) {
    if (node.Is(efi::device_path::kMessaging, efi::device_path::kMessagingUsb)) {
      usb = true;
    } else if (node.type == efi::device_path::kMessaging) {
      break;
    } else if (node.Is(efi::device_path::kMedia, efi::device_path::kMediaCdRom)) {
      return false;
    }
  }
  return usb;
}

Result<FilePtr> OpenRoot(efi::Handle handle) {
  auto* fileSystem = TRY(fw::HandleProtocol<efi::SimpleFileSystemProtocol>(handle, efi::kSimpleFileSystemProtocolGuid));
  efi::FileProtocol* root = nullptr;
  TRY(Result<void>::FromStatus(fileSystem->OpenVolume(fileSystem, &root)));
  if (root == nullptr) return Fail(efi::status::kDeviceError);
  return FilePtr(root);
}

// An information record of `type`, grown once to the size the firmware asks for.
Result<FileData> ReadInfo(efi::FileProtocol* file, const efi::Guid& type, size_t hint) {
  size_t size = hint == 0 ? kDefaultInfoSize : hint;
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto buffer = TRY(fw::PoolNew<uint8_t>(size));
    uintptr_t filled = size;
    const efi::Status status = file->GetInfo(file, &type, &filled, buffer.get());
    if (status == efi::status::kBufferTooSmall && filled > size && filled <= kMaxInfoSize) {
      size = filled;
      continue;
    }
    TRY(Result<void>::FromStatus(status));
    if (filled > size) return Fail(efi::status::kBadBufferSize);
    return FileData{std::move(buffer), filled};
  }
  return Fail(efi::status::kBufferTooSmall);
}

Result<uint64_t> VolumeSize(efi::FileProtocol* root) {
  const FileData info = TRY(ReadInfo(root, efi::kFileSystemInfoGuid, 0));
  ByteReader in(info.bytes());
  TRY(in.Skip(offsetof(efi::FileSystemInfo, volumeSize)));
  return TRY(in.U64());
}

// One EFI_FILE_INFO record, checked against its own length.
Result<UsbDirEntry> ParseFileInfo(Bytes record) {
  ByteReader in(record);
  const uint64_t declared = TRY(in.U64());
  if (declared < offsetof(efi::FileInfo, fileName) || declared > record.size())
    return Fail(efi::status::kVolumeCorrupted);
  in = ByteReader(record.first(size_t(declared)));
  TRY(in.Skip(sizeof(uint64_t)));
  UsbDirEntry entry;
  entry.size = TRY(in.U64());
  TRY(in.Skip(sizeof(uint64_t) + 2 * sizeof(efi::Time)));
  entry.modified = TRY(in.Struct<efi::Time>());
  entry.isDirectory = (TRY(in.U64()) & efi::file_attribute::kDirectory) != 0;
  while (in.Remaining() >= sizeof(char16_t)) {
    const uint16_t unit = TRY(in.U16());
    if (unit == 0) break;
    entry.name.push_back(char16_t(unit));
  }
  if (entry.isDirectory) entry.size = 0;
  return entry;
}

// The next directory entry; an empty record (the end) gives no entry.
Result<std::optional<UsbDirEntry>> ReadDirectoryEntry(efi::FileProtocol* directory, fw::PoolPtr<uint8_t>& buffer,
                                                      size_t& capacity) {
  for (;;) {
    uintptr_t filled = capacity;
    const efi::Status status = directory->Read(directory, &filled, buffer.get());
    if (status == efi::status::kBufferTooSmall && filled > capacity && filled <= kMaxInfoSize) {
      buffer = TRY(fw::PoolNew<uint8_t>(filled));
      capacity = filled;
      continue;
    }
    TRY(Result<void>::FromStatus(status));
    if (filled == 0) return std::optional<UsbDirEntry>();
    if (filled > capacity) return Fail(efi::status::kBadBufferSize);
    return std::optional<UsbDirEntry>(TRY(ParseFileInfo(Bytes(buffer.get(), filled))));
  }
}

bool Listed(const UsbDirEntry& entry, std::u16string_view filter1, std::u16string_view filter2) {
  if (entry.name == kCurrentDirectory) return false;
  if (entry.isDirectory) return true;
  const auto contains = [&](std::u16string_view filter) {
    return !filter.empty() && std::u16string_view(entry.name).find(filter) != std::u16string_view::npos;
  };
  return contains(filter1) || contains(filter2);
}

}  // namespace

UsbVolumeList& UsbVolumes() { return gVolumes; }

bool UsbVolumesBuild(UsbVolumeList& list) {
  list = UsbVolumeList();
  auto handles = fw::LocateHandles(efi::kSimpleFileSystemProtocolGuid);
  if (!handles || handles->size() == 0) return false;
  for (const efi::Handle handle : *handles) {
    const size_t index = list.Count();
    const std::u16string name = WideFormat(u"fs%d:\\", index);
    const bool usb = IsUsbPath(handle);
    list.handles.push_back(handle);
    list.isUsb.push_back(usb);
    list.names.push_back(name);
    auto root = OpenRoot(handle);
    if (!root) {
      // A volume that cannot be opened keeps its name as its label and stays out of the USB lists.
      list.labels.push_back(name);
      continue;
    }
    const auto size = VolumeSize(root->get());
    list.labels.push_back(size ? WideFormat(u"fs%d:\\ [%d MB]", index, *size >> kMebibyteShift) : name);
    if (!usb) continue;
    const size_t ordinal = list.UsbCount();
    list.usbIndex.push_back(index);
    list.usbNames.push_back(name);
    list.usbLabels.push_back(size ? WideFormat(u"fs%d:\\ [%s %d MB]", ordinal, u"USB", *size >> kMebibyteShift) : name);
  }
  return true;
}

Result<void> UsbVolumesScan() {
  UsbVolumesFree();
  if (!UsbVolumesBuild(gVolumes)) return Fail(efi::status::kUnsupported);
  return Ok();
}

void UsbVolumesFree() { gVolumes = UsbVolumeList(); }

void WideStrTrimChar(std::u16string& text, char16_t c) {
  const size_t first = text.find_first_not_of(c);
  if (first == std::u16string::npos) {
    text.clear();
    return;
  }
  text.erase(text.find_last_not_of(c) + 1);
  text.erase(0, first);
}

uint64_t UsbParseVolumeIndex(std::u16string_view path) {
  std::u16string head(path.substr(0, path.find(kVolumeSeparator)));
  WideStrTrimChar(head, u'f');
  WideStrTrimChar(head, u's');
  size_t at = head.find_first_not_of(u' ');
  if (at == std::u16string::npos) return 0;
  constexpr uint64_t kAllOnes = std::numeric_limits<uint64_t>::max();
  uint64_t value = 0;
  for (; at < head.size() && head[at] >= u'0' && head[at] <= u'9'; ++at) {
    const uint64_t digit = head[at] - u'0';
    if (value > (kAllOnes - digit) / 10) return kAllOnes;
    value = value * 10 + digit;
  }
  return value;
}

FilePtr UsbFileOpen(const UsbVolumeList& list, std::u16string_view path, uint64_t mode) {
  if (list.Count() == 0 || path.find(kVolumeSeparator) == std::u16string_view::npos) return nullptr;
  const uint64_t index = UsbParseVolumeIndex(path);
  if (index >= list.Count()) return nullptr;
  const size_t nameAt = path.find(kPathSeparator);
  if (nameAt == std::u16string_view::npos) return nullptr;
  auto root = OpenRoot(list.handles[size_t(index)]);
  if (!root) return nullptr;
  const std::u16string name(path.substr(nameAt));
  efi::FileProtocol* opened = nullptr;
  if (efi::IsError((*root)->Open(root->get(), &opened, name.c_str(), mode, 0)) || opened == nullptr) return nullptr;
  FilePtr file(opened);
  if (mode == kUsbOpenRead && efi::IsError(file->SetPosition(file.get(), 0))) return nullptr;
  return file;
}

Result<FileData> UsbFileReadAll(efi::FileProtocol* file, size_t infoHint) {
  TRY(Result<void>::FromStatus(file->SetPosition(file, 0)));
  const FileData info = TRY(ReadInfo(file, efi::kFileInfoGuid, infoHint));
  const UsbDirEntry entry = TRY(ParseFileInfo(info.bytes()));
  if (entry.size > std::numeric_limits<size_t>::max()) return Fail(efi::status::kOutOfResources);
  // One byte more than the file, so that an empty file still has a block.
  FileData contents{TRY(fw::PoolNew<uint8_t>(size_t(entry.size) + 1, false)), 0};
  uintptr_t read = uintptr_t(entry.size);
  TRY(Result<void>::FromStatus(file->Read(file, &read, contents.data.get())));
  if (read > entry.size) return Fail(efi::status::kBadBufferSize);
  contents.size = read;
  return contents;
}

Result<void> UsbFileWrite(efi::FileProtocol* file, Bytes data) {
  TRY(Result<void>::FromStatus(file->SetPosition(file, 0)));
  uintptr_t written = data.size();
  TRY(Result<void>::FromStatus(file->Write(file, &written, data.data())));
  if (written != data.size()) return Fail(efi::status::kVolumeFull);
  // What was longer before keeps no tail of the old contents.
  FileData info = TRY(ReadInfo(file, efi::kFileInfoGuid, 0));
  auto* record = reinterpret_cast<efi::FileInfo*>(info.data.get());
  if (record->fileSize != data.size()) {
    record->fileSize = data.size();
    TRY(Result<void>::FromStatus(file->SetInfo(file, &efi::kFileInfoGuid, info.size, record)));
  }
  return Result<void>::FromStatus(file->Flush(file));
}

Result<std::vector<UsbDirEntry>> UsbListDirectory(const UsbVolumeList& list, std::u16string_view path,
                                                  std::u16string_view filter1, std::u16string_view filter2) {
  FilePtr directory = UsbFileOpen(list, path, kUsbOpenRead);
  if (!directory) return Fail(efi::status::kNotFound);
  size_t capacity = kDefaultInfoSize;
  auto buffer = TRY(fw::PoolNew<uint8_t>(capacity));
  std::vector<UsbDirEntry> entries;
  for (;;) {
    auto entry = ReadDirectoryEntry(directory.get(), buffer, capacity);
    // An error ends the listing with what was read so far.
    if (!entry || !*entry) break;
    if (Listed(**entry, filter1, filter2)) entries.push_back(std::move(**entry));
  }
  return entries;
}

}  // namespace vorn::features
