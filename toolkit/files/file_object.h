// Volume file objects: an open source of bytes named by a volume name, the lower half of the file
// layer. Five kinds of source:
//
//   fsN:path  (or the beginning of a volume label, '_' for a space, then :path)   a file on file
//             system N
//   fvN:file[:type]   a file of firmware volume N by GUID text (a beginning is enough) or by its
//                     user-interface name; with a section type (hexadecimal), that section; an
//                     empty file part is the whole volume
//   a...:address[:size]   a memory range (hexadecimal, "0x" allowed)
//   lN:                   the file that Load File device N hands over
//   bN:offset[:size]      a byte range of Block IO device N, read through Disk IO
//
// N is the first run of decimal digits in the name and indexes VolumeLists, taken afresh by every
// open. Letters are taken in either case. Every object carries two signature words, checked by
// each operation, so that a stray or damaged pointer is refused rather than followed.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/services/device_path.h"
#include "platform/uefi/protocols/block_io.h"
#include "platform/uefi/protocols/disk_io.h"
#include "platform/uefi/protocols/file_system.h"
#include "platform/uefi/protocols/firmware_volume.h"
#include "platform/uefi/protocols/load_file.h"
#include "toolkit/files/heap.h"

namespace vorn::toolkit {

enum class FileKind : uint32_t {
  kLoadFile = 0,
  kMemory = 1,
  kFirmwareVolume = 2,
  kFileSystem = 3,
  kDisk = 4,
};

// Where a seek counts from.
enum class SeekOrigin : uint32_t { kStart = 0, kCurrent = 1, kEnd = 2 };

class FileObject;
// Closes the object (FileObjectClose) when it goes.
struct FileObjectCloser {
  void operator()(FileObject* object) const;
};
using FileObjectPtr = std::unique_ptr<FileObject, FileObjectCloser>;

// Null for any failure. `openMode` is the file mode of a file-system file (efi::file_mode);
// `defaultSection` the section type of a firmware-volume name that gives none (0: the whole file).
FileObjectPtr FileObjectOpen(std::string_view name, uint64_t openMode, efi::SectionType defaultSection);
// The bytes the object holds; 0 on failure.
uint64_t FileObjectSize(FileObject* object);
// Seeking past the size, or from the end by anything but 0, is refused; a load-file object does
// not seek.
efi::Status FileObjectSeek(FileObject* object, uint64_t position, uint32_t origin);
// `count` goes in as the bytes wanted; a read that would pass the size reads nothing and answers
// EFI_END_OF_FILE. A file-system file hands back in `count` the bytes it read.
efi::Status FileObjectRead(FileObject* object, void* buffer, uint64_t& count);
// Frees the object; a damaged one is refused (EFI_INVALID_PARAMETER) and left alone.
efi::Status FileObjectClose(FileObject* object);

class FileObject {
 public:
  static constexpr uint32_t kLeadingSignature = 0x4B4D4641;
  static constexpr uint32_t kTrailingSignature = 0x444D5A56;

  FileKind Kind() const { return kind_; }
  const efi::DevicePathProtocol* DevicePath() const { return devicePath_.get(); }

 private:
  friend uint64_t FileObjectSize(FileObject*);
  friend efi::Status FileObjectSeek(FileObject*, uint64_t, uint32_t);
  friend efi::Status FileObjectRead(FileObject*, void*, uint64_t&);
  friend efi::Status FileObjectClose(FileObject*);
  friend class FileObjectBuilder;

  FileObject() = default;
  ~FileObject();
  bool Intact() const { return leading_ == kLeadingSignature && trailing_ == kTrailingSignature; }
  efi::Status LoadFileSize();
  efi::Status ReadFirmwareVolume(void* buffer, uint64_t count);

  uint32_t leading_ = kLeadingSignature;
  FileKind kind_ = FileKind::kMemory;
  fw::DevicePathPtr devicePath_;
  efi::Handle handle_ = nullptr;
  uint64_t position_ = 0;
  uint64_t size_ = 0;
  uint64_t start_ = 0;
  uint64_t sourceSize_ = 0;
  // The memory range's address, or the firmware-volume file's data once read.
  const uint8_t* buffer_ = nullptr;
  fw::PoolPtr<uint8_t> data_;
  uint64_t dataSize_ = 0;
  // Firmware volume: the protocol, the file's name (all zero for the whole volume), its section.
  const efi::FirmwareVolume2Protocol* volume_ = nullptr;
  efi::Guid fileName_{};
  efi::SectionType sectionType_ = 0;
  uint64_t volumeBase_ = 0;
  uint64_t volumeSize_ = 0;
  efi::FileProtocol* file_ = nullptr;
  efi::BlockIoMedia media_{};
  efi::DiskIoProtocol* diskIo_ = nullptr;
  efi::LoadFileProtocol* loadFile_ = nullptr;
  uint32_t trailing_ = kTrailingSignature;
};

}  // namespace vorn::toolkit
