// An in-memory FAT-like volume behind SimpleFileSystem: directories, files opened by path with
// case-insensitive names, the FileInfo, FileSystemInfo and volume-label queries, and two faults a
// test can arm: a full disk, and a volume that vanishes (the stick pulled out) under open files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/uefi/protocols/file_system.h"

namespace vorn::testfw {

class FileSystemVolume {
 public:
  // Each file is counted in whole clusters against the capacity, as FAT counts them.
  static constexpr uint32_t kClusterSize = 4096;
  static constexpr uint64_t kDefaultCapacity = 64ull * 1024 * 1024;

  FileSystemVolume(std::u16string label, uint64_t capacity, std::function<efi::Time()> clock);
  ~FileSystemVolume();
  FileSystemVolume(const FileSystemVolume&) = delete;
  FileSystemVolume& operator=(const FileSystemVolume&) = delete;

  efi::SimpleFileSystemProtocol* Protocol() { return &face_.protocol; }

  // ---- For tests: paths are written with '\' and taken from the root -------------------------
  void WriteFile(const std::u16string& path, const std::vector<uint8_t>& data);
  void WriteFile(const std::u16string& path, const std::string& text);
  void MakeDirectory(const std::u16string& path);
  // Takes a file or an empty directory away, as another machine would that had the stick.
  void RemoveFile(const std::u16string& path);
  std::optional<std::vector<uint8_t>> ReadFile(const std::u16string& path) const;
  bool Exists(const std::u16string& path) const;
  // The names in a directory, in creation order.
  std::vector<std::u16string> List(const std::u16string& path) const;
  void SetCapacity(uint64_t bytes) { capacity_ = bytes; }
  // No room is left from now on: writes that grow a file fail with EFI_VOLUME_FULL.
  void FillUp() { capacity_ = UsedBytes(); }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  uint64_t UsedBytes() const;
  // Marks the medium gone: every open file answers EFI_NO_MEDIA, and only Close still works.
  // VolumeSet::Remove also takes the volume's handle away.
  void Vanish() { vanished_ = true; }
  bool Vanished() const { return vanished_; }
  size_t OpenFiles() const { return open_.size(); }
  const std::u16string& Label() const { return label_; }

 private:
  struct Node;
  struct OpenFile;
  struct Face {
    efi::SimpleFileSystemProtocol protocol;
    FileSystemVolume* owner;
  };

  static efi::Status EFIAPI OpenVolume(efi::SimpleFileSystemProtocol* self, efi::FileProtocol** root);
  static efi::Status EFIAPI Open(efi::FileProtocol* self, efi::FileProtocol** newHandle, const efi::Char16* fileName,
                                 uint64_t openMode, uint64_t attributes);
  static efi::Status EFIAPI Close(efi::FileProtocol* self);
  static efi::Status EFIAPI Delete(efi::FileProtocol* self);
  static efi::Status EFIAPI Read(efi::FileProtocol* self, uintptr_t* bufferSize, void* buffer);
  static efi::Status EFIAPI Write(efi::FileProtocol* self, uintptr_t* bufferSize, const void* buffer);
  static efi::Status EFIAPI GetPosition(efi::FileProtocol* self, uint64_t* position);
  static efi::Status EFIAPI SetPosition(efi::FileProtocol* self, uint64_t position);
  static efi::Status EFIAPI GetInfo(efi::FileProtocol* self, const efi::Guid* informationType, uintptr_t* bufferSize,
                                    void* buffer);
  static efi::Status EFIAPI SetInfo(efi::FileProtocol* self, const efi::Guid* informationType, uintptr_t bufferSize,
                                    const void* buffer);
  static efi::Status EFIAPI Flush(efi::FileProtocol* self);

  static OpenFile& Of(efi::FileProtocol* self);
  efi::FileProtocol* OpenHandle(std::shared_ptr<Node> node, uint64_t mode);
  void CloseHandle(OpenFile& file);
  std::shared_ptr<Node> Resolve(const std::shared_ptr<Node>& base, std::u16string_view path, bool parentOnly,
                                std::u16string* leaf) const;
  std::shared_ptr<Node> MakePath(const std::u16string& path, bool directory);
  std::vector<uint8_t> InfoOf(const Node& node) const;
  std::vector<uint8_t> SystemInfo() const;
  efi::Status SetFileInfo(OpenFile& file, const efi::FileInfo& info, size_t size);
  bool HasRoomFor(uint64_t oldSize, uint64_t newSize) const;

  Face face_;
  std::u16string label_;
  uint64_t capacity_;
  std::function<efi::Time()> clock_;
  std::shared_ptr<Node> root_;
  std::set<OpenFile*> open_;
  bool readOnly_ = false;
  bool vanished_ = false;
};

}  // namespace vorn::testfw
