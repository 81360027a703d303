#include "toolkit/files/file_stream.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "platform/runtime/embedded_file.h"
#include "platform/uefi/protocols/loaded_image.h"
#include "toolkit/files/volume_lists.h"

namespace vorn::toolkit {
namespace {

constexpr std::string_view kFileScheme = "file";
constexpr std::string_view kSchemeSeparator = "://";
constexpr std::string_view kFileSystemPrefix = "fs";
// The section type a firmware-volume name would default to; file-system names never use it.
constexpr efi::SectionType kDefaultSection = 3;
// A mapped name ("fsN:" and the path) longer than this is refused.
constexpr size_t kMaxMappedName = 511;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != prefix[i]) return false;
  return true;
}

// The path behind "file://" when the name has that scheme ("file" in any case).
std::optional<std::string_view> FileSchemePath(std::string_view name) {
  if (!StartsWithFolded(name, kFileScheme)) return std::nullopt;
  name.remove_prefix(kFileScheme.size());
  if (name.substr(0, kSchemeSeparator.size()) != kSchemeSeparator) return std::nullopt;
  return name.substr(kSchemeSeparator.size());
}

// A path that names its volume itself, "fsN:\" and at least one more character: what follows
// the volume number.
std::optional<std::string_view> OwnVolumePath(std::string_view path) {
  if (!StartsWithFolded(path, kFileSystemPrefix)) return std::nullopt;
  size_t i = kFileSystemPrefix.size();
  const size_t digits = i;
  while (i < path.size() && IsDigit(path[i])) ++i;
  if (i == digits || path.substr(i, 2) != ":\\" || path.size() < i + 3) return std::nullopt;
  return path.substr(i);
}

// "fs<index>" and the rest of a mapped name, which starts at its ':'.
std::string MappedName(size_t index, std::string_view rest) {
  std::string name(kFileSystemPrefix);
  name += std::to_string(index);
  name += rest;
  return name;
}

std::optional<size_t> DriverVolumeIndex(const VolumeLists& lists) {
  if (!fw::IsBound() || fw::ImageHandle() == nullptr) return std::nullopt;
  auto image = fw::HandleProtocol<efi::LoadedImageProtocol>(fw::ImageHandle(), efi::kLoadedImageProtocolGuid);
  if (!image) return std::nullopt;
  return lists.FileSystemIndexOf((*image)->deviceHandle);
}

FileObjectPtr OpenMapped(size_t index, std::string_view rest, uint64_t openMode) {
  const std::string name = MappedName(index, rest);
  if (name.size() > kMaxMappedName) return nullptr;
  return FileObjectOpen(name, openMode, kDefaultSection);
}

uint64_t OpenModeOf(uint32_t flags) {
  uint64_t mode = 0;
  if (flags & file_flags::kRead) mode |= efi::file_mode::kRead;
  if (flags & file_flags::kWrite) mode |= efi::file_mode::kWrite;
  return mode;
}

// The driver's own volume first, then a volume the path names, then every other volume.
FileObjectPtr OpenOnVolumes(std::string_view path, uint64_t openMode) {
  // ":\" and the path: the mapped name behind its volume number.
  std::string rest = ":\\";
  rest += path;
  const VolumeLists lists = VolumeLists::Take();
  const std::optional<size_t> own = DriverVolumeIndex(lists);
  if (own) {
    if (auto file = OpenMapped(*own, rest, openMode)) return file;
  }
  std::string_view tail = rest;
  if (auto named = OwnVolumePath(path)) {
    const std::string whole(path);
    if (whole.size() <= kMaxMappedName) {
      if (auto file = FileObjectOpen(whole, openMode, kDefaultSection)) return file;
    }
    tail = *named;
  }
  for (size_t index = 0; index < lists.fileSystems.size(); ++index) {
    if (own && index == *own) continue;
    if (auto file = OpenMapped(index, tail, openMode)) return file;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<FileStream> FileStream::OverMemory(Bytes data, uint32_t flags) {
  if (data.size() > UINT32_MAX) return nullptr;
  std::unique_ptr<FileStream> stream(new (std::nothrow_t{}) FileStream());
  if (!stream) return nullptr;
  stream->data_ = data.data();
  stream->mode_ = flags;
  stream->size_ = uint32_t(data.size());
  stream->kind_ = StreamKind::kMemory;
  return stream;
}

std::unique_ptr<FileStream> FileStream::OverFile(FileObjectPtr file, uint32_t flags) {
  if (!file) return nullptr;
  std::unique_ptr<FileStream> stream(new (std::nothrow_t{}) FileStream());
  if (!stream) return nullptr;
  stream->mode_ = flags;
  stream->size_ = uint32_t(FileObjectSize(file.get()));
  stream->kind_ = StreamKind::kFileObject;
  stream->file_ = std::move(file);
  return stream;
}

uint32_t FileStream::Read(void* buffer, uint32_t count) {
  if (kind_ == StreamKind::kMemory) {
    if (count > size_ - position_) return 0;
    if (count != 0) memcpy(buffer, data_ + position_, count);
    position_ += count;
    return count;
  }
  uint64_t read = count;
  if (efi::IsError(FileObjectRead(file_.get(), buffer, read))) return 0;
  return uint32_t(read);
}

efi::Status FileStream::Seek(uint32_t offset, uint32_t origin) {
  if (kind_ == StreamKind::kFileObject) {
    if (origin > uint32_t(SeekOrigin::kEnd)) return efi::status::kInvalidParameter;
    return FileObjectSeek(file_.get(), offset, origin);
  }
  if (offset > size_) return efi::status::kInvalidParameter;
  switch (SeekOrigin(origin)) {
    case SeekOrigin::kStart: position_ = offset; break;
    case SeekOrigin::kCurrent:
      if (offset > size_ - position_) return efi::status::kInvalidParameter;
      position_ += offset;
      break;
    case SeekOrigin::kEnd: position_ = size_; break;
    default: return efi::status::kInvalidParameter;
  }
  return efi::status::kSuccess;
}

efi::Status FileStream::Rewind() {
  if (kind_ == StreamKind::kMemory) {
    position_ = 0;
    return efi::status::kSuccess;
  }
  return FileObjectSeek(file_.get(), 0, uint32_t(SeekOrigin::kStart));
}

FileStreamPtr FileOpen(std::string_view name, uint32_t flags) {
  if (auto path = FileSchemePath(name)) {
    if (path->size() > kMaxMappedName) return nullptr;
    return FileStream::OverFile(OpenOnVolumes(*path, OpenModeOf(flags)), flags);
  }
  if (name == kEmbeddedFontName) {
    const Bytes font = runtime::EmbeddedFile();
    if (font.empty()) return nullptr;
    return FileStream::OverMemory(font, flags);
  }
  return nullptr;
}

Result<WholeFile> FileReadWhole(FileStream& stream) {
  TRY(Check(stream.Rewind()));
  WholeFile whole;
  whole.size = stream.Size();
  if (whole.size == 0) return Fail(status::kEndOfFile);
  whole.data.reset(static_cast<uint8_t*>(HeapAlloc(whole.size)));
  if (!whole.data) return Fail(status::kOutOfResources);
  if (stream.Read(whole.data.get(), uint32_t(whole.size)) != whole.size) return Fail(status::kDeviceError);
  return whole;
}

}  // namespace vorn::toolkit
