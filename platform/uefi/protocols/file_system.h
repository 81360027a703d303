// FAT volumes and their files.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kSimpleFileSystemProtocolGuid = {
    0x964E5B22, 0x6459, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
inline constexpr Guid kFileInfoGuid = {0x09576E92, 0x6D3F, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
inline constexpr Guid kFileSystemInfoGuid = {
    0x09576E93, 0x6D3F, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
inline constexpr Guid kFileSystemVolumeLabelGuid = {
    0xDB47D7D3, 0xFE81, 0x11D3, {0x9A, 0x35, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};

namespace file_mode {
inline constexpr uint64_t kRead = 0x0000000000000001;
inline constexpr uint64_t kWrite = 0x0000000000000002;
inline constexpr uint64_t kCreate = 0x8000000000000000;
}  // namespace file_mode

namespace file_attribute {
inline constexpr uint64_t kReadOnly = 0x01;
inline constexpr uint64_t kHidden = 0x02;
inline constexpr uint64_t kSystem = 0x04;
inline constexpr uint64_t kDirectory = 0x10;
inline constexpr uint64_t kArchive = 0x20;
}  // namespace file_attribute

struct FileProtocol {
  uint64_t revision;
  Status EFIAPI (*Open)(FileProtocol* self, FileProtocol** newHandle, const Char16* fileName, uint64_t openMode,
                        uint64_t attributes);
  Status EFIAPI (*Close)(FileProtocol* self);
  Status EFIAPI (*Delete)(FileProtocol* self);
  Status EFIAPI (*Read)(FileProtocol* self, uintptr_t* bufferSize, void* buffer);
  Status EFIAPI (*Write)(FileProtocol* self, uintptr_t* bufferSize, const void* buffer);
  Status EFIAPI (*GetPosition)(FileProtocol* self, uint64_t* position);
  Status EFIAPI (*SetPosition)(FileProtocol* self, uint64_t position);
  Status EFIAPI (*GetInfo)(FileProtocol* self, const Guid* informationType, uintptr_t* bufferSize, void* buffer);
  Status EFIAPI (*SetInfo)(FileProtocol* self, const Guid* informationType, uintptr_t bufferSize, const void* buffer);
  Status EFIAPI (*Flush)(FileProtocol* self);
};

struct FileInfo {
  uint64_t size;
  uint64_t fileSize;
  uint64_t physicalSize;
  Time createTime;
  Time lastAccessTime;
  Time modificationTime;
  uint64_t attribute;
  Char16 fileName[1];
};
static_assert(offsetof(FileInfo, fileName) == 80);

struct FileSystemInfo {
  uint64_t size;
  Boolean readOnly;
  uint64_t volumeSize;
  uint64_t freeSpace;
  uint32_t blockSize;
  Char16 volumeLabel[1];
};
static_assert(offsetof(FileSystemInfo, volumeLabel) == 36);

struct SimpleFileSystemProtocol {
  uint64_t revision;
  Status EFIAPI (*OpenVolume)(SimpleFileSystemProtocol* self, FileProtocol** root);
};

}  // namespace efi
