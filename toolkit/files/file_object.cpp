#include "toolkit/files/file_object.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "toolkit/files/volume_lists.h"

namespace vorn::toolkit {
namespace {

constexpr char kVolumeSeparator = ':';
constexpr std::string_view kRootPath = "\\";
// The longest path a file-system volume is asked for, and the longest user-interface name a
// firmware-volume file is compared by, in characters.
constexpr size_t kMaxPathLength = 511;
constexpr size_t kMaxUiNameLength = 575;
// Block ranges of a firmware volume asked before its size is taken as known.
constexpr int kMaxBlockRanges = 4096;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
bool IsSlash(char c) { return c == '/' || c == '\\'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A hexadecimal number at the start of the text ("0x" allowed); 0 when there is none.
uint64_t ParseHex(std::string_view text) {
  if (text.size() >= 2 && text[0] == '0' && Lower(text[1]) == 'x') text.remove_prefix(2);
  uint64_t value = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) break;
    value = value << 4 | uint64_t(digit);
  }
  return value;
}

// The first run of decimal digits anywhere in the name, which numbers the volume.
std::optional<size_t> VolumeNumber(std::string_view name) {
  size_t i = 0;
  while (i < name.size() && (name[i] < '0' || name[i] > '9')) ++i;
  if (i == name.size()) return std::nullopt;
  size_t number = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
    number = number * 10 + size_t(name[i] - '0');
    if (number > 0xFFFF) return std::nullopt;  // no firmware has that many volumes
  }
  return number;
}

// After the first ':', the range's start and, when one follows a further ':', its size (0: none).
struct RangeSpec {
  uint64_t start = 0;
  uint64_t size = 0;
};
RangeSpec ParseRange(std::string_view afterColon) {
  RangeSpec range;
  range.start = ParseHex(afterColon);
  const size_t colon = afterColon.find(kVolumeSeparator);
  if (colon != std::string_view::npos) range.size = ParseHex(afterColon.substr(colon + 1));
  return range;
}

Result<const efi::DevicePathProtocol*> DevicePathOf(efi::Handle handle) {
  return fw::HandleProtocol<const efi::DevicePathProtocol>(handle, efi::kDevicePathProtocolGuid);
}

struct RootCloser {
  void operator()(efi::FileProtocol* root) const { root->Close(root); }
};

// "%g": 8-4-4-4-12 upper-case hexadecimal digits.
std::string GuidText(const efi::Guid& guid) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  auto put = [&](uint64_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text.push_back(kDigits[(value >> shift) & 0xF]);
  };
  put(guid.data1, 8);
  text.push_back('-');
  put(guid.data2, 4);
  text.push_back('-');
  put(guid.data3, 4);
  text.push_back('-');
  put(guid.data4[0], 2);
  put(guid.data4[1], 2);
  text.push_back('-');
  for (int i = 2; i < 8; ++i) put(guid.data4[i], 2);
  return text;
}

// Dashes left out on both sides, letters in either case; a match as soon as either side ends.
bool GuidTextMatches(const std::string& guidText, std::string_view name) {
  size_t g = 0;
  size_t n = 0;
  for (;;) {
    while (g < guidText.size() && guidText[g] == '-') ++g;
    while (n < name.size() && name[n] == '-') ++n;
    if (g == guidText.size() || n == name.size()) return true;
    if (Lower(guidText[g]) != Lower(name[n])) return false;
    ++g;
    ++n;
  }
}

bool UiNameMatches(const efi::FirmwareVolume2Protocol* volume, const efi::Guid& file, std::string_view name) {
  void* section = nullptr;
  uintptr_t size = 0;
  uint32_t authentication = 0;
  if (efi::IsError(
          volume->ReadSection(volume, &file, efi::section_type::kUserInterface, 0, &section, &size, &authentication)) ||
      section == nullptr)
    return false;
  fw::PoolPtr<uint8_t> owned(static_cast<uint8_t*>(section));
  ByteReader in(Bytes(owned.get(), size));
  std::string narrow;
  while (auto unit = in.U16()) {
    if (*unit == 0) break;
    if (narrow.size() == kMaxUiNameLength) return false;
    narrow.push_back(char(*unit & 0xFF));
  }
  if (narrow.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (Lower(narrow[i]) != Lower(name[i])) return false;
  return true;
}

// The firmware-volume file node that names a file by GUID.
struct FirmwareFileNode {
  efi::DevicePathProtocol header;
  efi::Guid name;
};
static_assert(sizeof(FirmwareFileNode) == 20);

}  // namespace

// Builds an object kind by kind; the object is handed out only when every step succeeded.
class FileObjectBuilder {
 public:
  explicit FileObjectBuilder(const VolumeLists& lists) : lists_(lists), object_(new (std::nothrow_t{}) FileObject()) {}
  ~FileObjectBuilder() { delete object_; }
  FileObjectBuilder(const FileObjectBuilder&) = delete;
  FileObjectBuilder& operator=(const FileObjectBuilder&) = delete;

  FileObjectPtr Build(std::string_view name, uint64_t openMode, efi::SectionType defaultSection) {
    if (object_ == nullptr || name.empty()) return nullptr;
    const size_t colon = name.find(kVolumeSeparator);
    // A name without a volume would be taken relative to a current directory, which this system
    // never sets.
    if (colon == std::string_view::npos) return nullptr;
    const std::string_view volume = name.substr(0, colon);
    const std::string_view afterColon = name.substr(colon + 1);
    const std::string_view path = afterColon.empty() ? kRootPath : afterColon;

    if (auto labelled = lists_.FileSystemByLabel(volume)) return Finish(OpenFileSystem(*labelled, path, openMode));
    const std::optional<size_t> number = VolumeNumber(name);
    const char first = Lower(name[0]);
    const char second = name.size() > 1 ? Lower(name[1]) : '\0';
    if (!number && first != 'a') return nullptr;
    switch (first) {
      case 'f':
        if (second == 's') return Finish(OpenFileSystem(*number, path, openMode));
        if (second == 'v') return Finish(OpenFirmwareVolume(*number, afterColon, defaultSection));
        return nullptr;
      case 'a': return Finish(OpenMemory(afterColon));
      case 'l': return Finish(OpenLoadFile(*number));
      case 'b': return Finish(OpenDisk(*number, afterColon));
      default: return nullptr;
    }
  }

 private:
  FileObjectPtr Finish(Result<void> outcome) {
    if (!outcome) return nullptr;
    return FileObjectPtr(std::exchange(object_, nullptr));
  }

  static Result<efi::Handle> At(const fw::HandleBuffer& handles, size_t index) {
    if (index >= handles.size()) return Fail(status::kNotFound);
    return handles[index];
  }

  Result<void> OpenFileSystem(size_t index, std::string_view path, uint64_t openMode) {
    object_->kind_ = FileKind::kFileSystem;
    return OpenOnHandle(TRY(At(lists_.fileSystems, index)), path, openMode);
  }

  // The device path with the file's node behind it; the size of a block device; for a file system,
  // the file opened and its size.
  Result<void> OpenOnHandle(efi::Handle handle, std::string_view path, uint64_t openMode) {
    FileObject& object = *object_;
    object.handle_ = handle;
    if (path.empty()) path = kRootPath;
    if (path.size() > kMaxPathLength) return Fail(status::kInvalidParameter);
    std::u16string widePath;
    for (char c : path) widePath.push_back(char16_t(uint8_t(c)));
    object.devicePath_ = TRY(fw::FilePathDevicePath(handle, widePath));
    if (auto blockIo = fw::HandleProtocol<efi::BlockIoProtocol>(handle, efi::kBlockIoProtocolGuid)) {
      object.media_ = *(*blockIo)->media;
      const uint64_t blocks = object.media_.lastBlock + 1;
      if (blocks != 0 && object.media_.blockSize > UINT64_MAX / blocks) return Fail(status::kVolumeCorrupted);
      object.size_ = uint64_t(object.media_.blockSize) * blocks;
    }
    if (object.kind_ != FileKind::kFileSystem) {
      object.sourceSize_ = object.size_;
      return Ok();
    }
    auto* fileSystem =
        TRY(fw::HandleProtocol<efi::SimpleFileSystemProtocol>(handle, efi::kSimpleFileSystemProtocolGuid));
    efi::FileProtocol* opened = nullptr;
    TRY(Check(fileSystem->OpenVolume(fileSystem, &opened)));
    std::unique_ptr<efi::FileProtocol, RootCloser> root(opened);
    TRY(Check(root->Open(root.get(), &object.file_, widePath.c_str(), openMode, 0)));
    object.size_ = object.sourceSize_ = TRY(FileSizeOf(object.file_));
    return Ok();
  }

  static Result<uint64_t> FileSizeOf(efi::FileProtocol* file) {
    uintptr_t size = 0;
    const efi::Status asked = file->GetInfo(file, &efi::kFileInfoGuid, &size, nullptr);
    if (asked != efi::status::kBufferTooSmall) return Fail(efi::IsError(asked) ? asked : status::kDeviceError);
    if (size < offsetof(efi::FileInfo, fileName)) return Fail(status::kVolumeCorrupted);
    HeapPtr<efi::FileInfo> info(static_cast<efi::FileInfo*>(HeapAllocZero(size)));
    if (!info) return Fail(status::kOutOfResources);
    TRY(Check(file->GetInfo(file, &efi::kFileInfoGuid, &size, info.get())));
    return info->fileSize;
  }

  Result<void> OpenFirmwareVolume(size_t index, std::string_view afterColon, efi::SectionType defaultSection) {
    FileObject& object = *object_;
    object.kind_ = FileKind::kFirmwareVolume;
    object.handle_ = TRY(At(lists_.firmwareVolumes, index));
    if (!afterColon.empty() && IsSlash(afterColon.front())) afterColon.remove_prefix(1);
    const std::string_view file = afterColon.substr(0, afterColon.find(kVolumeSeparator));
    const size_t lastColon = afterColon.rfind(kVolumeSeparator);
    object.sectionType_ = lastColon == std::string_view::npos
                              ? defaultSection
                              : efi::SectionType(ParseHex(afterColon.substr(lastColon + 1)));
    return OpenFirmwareFile(file);
  }

  Result<void> OpenFirmwareFile(std::string_view file) {
    FileObject& object = *object_;
    object.volume_ =
        TRY(fw::HandleProtocol<const efi::FirmwareVolume2Protocol>(object.handle_, efi::kFirmwareVolume2ProtocolGuid));
    MeasureVolume();
    const efi::DevicePathProtocol* volumePath = DevicePathOf(object.handle_).value_or(nullptr);
    if (file.empty()) {
      object.devicePath_ = TRY(fw::DevicePathAppend(volumePath, nullptr));
      object.size_ = object.sourceSize_ = object.volumeSize_;
      return Ok();
    }
    object.sourceSize_ = TRY(FindFirmwareFile(file));
    if (object.sectionType_ != 0) TRY(Check(object.ReadFirmwareVolume(nullptr, 0)));
    object.size_ = object.sourceSize_;
    FirmwareFileNode node{
        {efi::device_path::kMedia, efi::device_path::kMediaFirmwareFile, {uint8_t(sizeof(FirmwareFileNode)), 0}},
        object.fileName_};
    struct {
      FirmwareFileNode node;
      efi::DevicePathProtocol end;
    } path{node, {efi::device_path::kEnd, efi::device_path::kEndEntire, {4, 0}}};
    object.devicePath_ = TRY(fw::DevicePathAppend(volumePath, &path.node.header));
    return Ok();
  }

  // Where the volume lies and how large it is, when a block protocol tells.
  void MeasureVolume() {
    FileObject& object = *object_;
    auto block = fw::HandleProtocol<const efi::FirmwareVolumeBlock2Protocol>(object.handle_,
                                                                             efi::kFirmwareVolumeBlock2ProtocolGuid);
    if (!block) return;
    efi::PhysicalAddress base = 0;
    if (!efi::IsError((*block)->GetPhysicalAddress(*block, &base))) object.volumeBase_ = base;
    efi::Lba lba = 0;
    for (int range = 0; range < kMaxBlockRanges; ++range) {
      uintptr_t blockSize = 0;
      uintptr_t blocks = 0;
      if (efi::IsError((*block)->GetBlockSize(*block, lba, &blockSize, &blocks)) || blocks == 0) break;
      object.volumeSize_ += uint64_t(blockSize) * blocks;
      lba += blocks;
    }
  }

  // Walks the volume's files for one whose GUID text begins with the name, or whose
  // user-interface name is the name; its size.
  Result<uint64_t> FindFirmwareFile(std::string_view name) {
    FileObject& object = *object_;
    const efi::FirmwareVolume2Protocol* volume = object.volume_;
    HeapPtr<uint8_t> key(static_cast<uint8_t*>(HeapAllocZero(volume->keySize == 0 ? 1 : volume->keySize)));
    if (!key) return Fail(status::kOutOfResources);
    for (;;) {
      efi::FvFileType type = efi::fv_file_type::kAll;
      efi::Guid guid{};
      efi::FvFileAttributes attributes = 0;
      uintptr_t size = 0;
      TRY(Check(volume->GetNextFile(volume, key.get(), &type, &guid, &attributes, &size)));
      if (GuidTextMatches(GuidText(guid), name) || UiNameMatches(volume, guid, name)) {
        object.fileName_ = guid;
        return uint64_t(size);
      }
    }
  }

  Result<void> OpenMemory(std::string_view afterColon) {
    FileObject& object = *object_;
    object.kind_ = FileKind::kMemory;
    const RangeSpec range = ParseRange(afterColon);
    object.start_ = range.start;
    object.buffer_ = reinterpret_cast<const uint8_t*>(uintptr_t(range.start));
    // Without a size the range runs to the end of the address space.
    object.size_ = object.sourceSize_ = range.size != 0 ? range.size : UINT64_MAX - range.start + (range.start != 0);
    return Ok();
  }

  Result<void> OpenLoadFile(size_t index) {
    FileObject& object = *object_;
    object.kind_ = FileKind::kLoadFile;
    object.handle_ = TRY(At(lists_.loadFile, index));
    object.loadFile_ = TRY(fw::HandleProtocol<efi::LoadFileProtocol>(object.handle_, efi::kLoadFileProtocolGuid));
    object.devicePath_ = TRY(fw::DevicePathAppend(DevicePathOf(object.handle_).value_or(nullptr), nullptr));
    return Ok();
  }

  Result<void> OpenDisk(size_t index, std::string_view afterColon) {
    FileObject& object = *object_;
    object.kind_ = FileKind::kDisk;
    TRY(OpenOnHandle(TRY(At(lists_.blockIo, index)), {}, 0));
    object.diskIo_ = TRY(fw::HandleProtocol<efi::DiskIoProtocol>(object.handle_, efi::kDiskIoProtocolGuid));
    const RangeSpec range = ParseRange(afterColon);
    const uint64_t deviceSize = object.size_;
    if (range.start > deviceSize) return Fail(status::kInvalidParameter);
    object.start_ = range.start;
    object.size_ = object.sourceSize_ = range.size != 0 ? range.size : deviceSize - range.start;
    return Ok();
  }

  const VolumeLists& lists_;
  FileObject* object_;
};

void FileObjectCloser::operator()(FileObject* object) const { (void)FileObjectClose(object); }

FileObject::~FileObject() {
  if (file_ != nullptr) file_->Close(file_);
}

FileObjectPtr FileObjectOpen(std::string_view name, uint64_t openMode, efi::SectionType defaultSection) {
  const VolumeLists lists = VolumeLists::Take();
  return FileObjectBuilder(lists).Build(name, openMode, defaultSection);
}

efi::Status FileObject::LoadFileSize() {
  data_.reset();
  sourceSize_ = 0;
  uintptr_t size = 0;
  const efi::Status status = loadFile_->LoadFile(loadFile_, devicePath_.get(), false, &size, nullptr);
  if (status != efi::status::kBufferTooSmall) return efi::IsError(status) ? status : efi::status::kDeviceError;
  size_ = sourceSize_ = size;
  return efi::status::kSuccess;
}

// The file's data (or its section) read once; `count` bytes copied from the position.
efi::Status FileObject::ReadFirmwareVolume(void* buffer, uint64_t count) {
  if (!data_) {
    void* read = nullptr;
    uintptr_t size = 0;
    uint32_t authentication = 0;
    efi::Status status;
    if (sectionType_ == 0) {
      efi::FvFileType type = 0;
      efi::FvFileAttributes attributes = 0;
      status = volume_->ReadFile(volume_, &fileName_, &read, &size, &type, &attributes, &authentication);
    } else {
      status = volume_->ReadSection(volume_, &fileName_, sectionType_, 0, &read, &size, &authentication);
    }
    if (efi::IsError(status)) return status;
    data_.reset(static_cast<uint8_t*>(read));
    dataSize_ = sourceSize_ = size;
  }
  if (count > dataSize_ || position_ > dataSize_ - count) return efi::status::kEndOfFile;
  if (count != 0) memcpy(buffer, data_.get() + position_, size_t(count));
  return efi::status::kSuccess;
}

uint64_t FileObjectSize(FileObject* object) {
  if (object == nullptr || !object->Intact()) return 0;
  if (object->kind_ == FileKind::kLoadFile) return efi::IsError(object->LoadFileSize()) ? 0 : object->size_;
  return object->sourceSize_;
}

efi::Status FileObjectSeek(FileObject* object, uint64_t position, uint32_t origin) {
  if (object == nullptr || !object->Intact()) return efi::status::kInvalidParameter;
  if (object->kind_ == FileKind::kLoadFile) return efi::status::kUnsupported;
  uint64_t target = 0;
  switch (SeekOrigin(origin)) {
    case SeekOrigin::kStart: target = position; break;
    case SeekOrigin::kCurrent:
      if (position > UINT64_MAX - object->position_) return efi::status::kNotFound;
      target = object->position_ + position;
      break;
    case SeekOrigin::kEnd:
      if (position != 0) return efi::status::kUnsupported;
      target = object->size_;
      break;
    default: return efi::status::kNotFound;
  }
  if (target > object->size_) return efi::status::kNotFound;
  if (object->file_ != nullptr) {
    const efi::Status status = object->file_->SetPosition(object->file_, target);
    if (efi::IsError(status)) return status;
  }
  object->position_ = target;
  return efi::status::kSuccess;
}

efi::Status FileObjectRead(FileObject* object, void* buffer, uint64_t& count) {
  if (object == nullptr || !object->Intact()) return efi::status::kInvalidParameter;
  FileObject& o = *object;
  if (count > o.size_ || o.position_ > o.size_ - count) return efi::status::kEndOfFile;
  if (count != 0 && buffer == nullptr) return efi::status::kInvalidParameter;
  switch (o.kind_) {
    case FileKind::kLoadFile: {
      // The device hands over its file from the start, whole: such a file is read in one piece.
      if (const efi::Status sized = o.LoadFileSize(); efi::IsError(sized)) return sized;
      uintptr_t size = uintptr_t(count);
      const efi::Status status = o.loadFile_->LoadFile(o.loadFile_, o.devicePath_.get(), false, &size, buffer);
      count = size;
      return status;
    }
    case FileKind::kMemory:
      if (count != 0) memcpy(buffer, o.buffer_ + o.position_, size_t(count));
      o.position_ += count;
      return efi::status::kSuccess;
    case FileKind::kFirmwareVolume: {
      if (o.fileName_ == efi::Guid{}) {
        if (count != 0) memcpy(buffer, reinterpret_cast<const uint8_t*>(uintptr_t(o.volumeBase_)) + o.position_, count);
      } else if (const efi::Status status = o.ReadFirmwareVolume(buffer, count); efi::IsError(status)) {
        return status;
      }
      o.position_ += count;
      return efi::status::kSuccess;
    }
    case FileKind::kFileSystem: {
      uintptr_t size = uintptr_t(count);
      const efi::Status status = o.file_->Read(o.file_, &size, buffer);
      if (efi::IsError(status)) return status;
      if (size > count) return efi::status::kDeviceError;  // more than was asked: a broken driver
      o.position_ += size;
      count = size;
      return status;
    }
    case FileKind::kDisk: {
      const efi::Status status =
          o.diskIo_->ReadDisk(o.diskIo_, o.media_.mediaId, o.start_ + o.position_, uintptr_t(count), buffer);
      if (!efi::IsError(status)) o.position_ += count;
      return status;
    }
  }
  return efi::status::kInvalidParameter;
}

efi::Status FileObjectClose(FileObject* object) {
  if (object == nullptr || !object->Intact()) return efi::status::kInvalidParameter;
  delete object;
  return efi::status::kSuccess;
}

}  // namespace vorn::toolkit
