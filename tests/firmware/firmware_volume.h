// A firmware volume as the DXE phase serves it through FirmwareVolume2: files by name GUID, each a
// list of sections. ReadSection finds a section by type and instance and allocates the caller's
// buffer as the real service does; ReadFile returns the section stream with its headers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/uefi/protocols/firmware_volume.h"
#include "tests/firmware/device_paths.h"

namespace vorn::testfw {

class PoolAllocator;

struct FirmwareSection {
  efi::SectionType type;
  std::vector<uint8_t> data;  // the section's contents, without its header
};

class FirmwareFile {
 public:
  FirmwareFile(const efi::Guid& name, efi::FvFileType type) : name_(name), type_(type) {}

  FirmwareFile& AddSection(efi::SectionType type, std::vector<uint8_t> data);
  FirmwareFile& AddUserInterface(const std::u16string& name);
  const efi::Guid& Name() const { return name_; }
  efi::FvFileType Type() const { return type_; }
  const std::vector<FirmwareSection>& Sections() const { return sections_; }
  // The file's body as it sits in the volume: each section with its header, 4-byte aligned
  // between sections, the last one unpadded.
  std::vector<uint8_t> Body() const;
  const FirmwareSection* FindSection(efi::SectionType type, size_t instance) const;

 private:
  efi::Guid name_;
  efi::FvFileType type_;
  std::vector<FirmwareSection> sections_;
};

class FirmwareVolume {
 public:
  FirmwareVolume(PoolAllocator& pool, const efi::Guid& name);
  FirmwareVolume(const FirmwareVolume&) = delete;
  FirmwareVolume& operator=(const FirmwareVolume&) = delete;

  FirmwareFile& AddFile(const efi::Guid& name, efi::FvFileType type = efi::fv_file_type::kFreeform);
  FirmwareFile* FindFile(const efi::Guid& name);
  const efi::Guid& Name() const { return name_; }
  efi::FirmwareVolume2Protocol* Protocol() { return &face_.protocol; }
  const DevicePathBytes& DevicePath() const { return path_; }
  efi::Handle handle = nullptr;

 private:
  struct Face {
    efi::FirmwareVolume2Protocol protocol;
    FirmwareVolume* owner;
  };
  static FirmwareVolume& Of(const efi::FirmwareVolume2Protocol* self);
  static efi::Status EFIAPI GetVolumeAttributes(const efi::FirmwareVolume2Protocol* self,
                                                efi::FvAttributes* attributes);
  static efi::Status EFIAPI SetVolumeAttributes(const efi::FirmwareVolume2Protocol* self,
                                                efi::FvAttributes* attributes);
  static efi::Status EFIAPI ReadFile(const efi::FirmwareVolume2Protocol* self, const efi::Guid* name, void** buffer,
                                     uintptr_t* bufferSize, efi::FvFileType* foundType,
                                     efi::FvFileAttributes* fileAttributes, uint32_t* authenticationStatus);
  static efi::Status EFIAPI ReadSection(const efi::FirmwareVolume2Protocol* self, const efi::Guid* name,
                                        efi::SectionType sectionType, uintptr_t sectionInstance, void** buffer,
                                        uintptr_t* bufferSize, uint32_t* authenticationStatus);
  static efi::Status EFIAPI WriteFile(const efi::FirmwareVolume2Protocol* self, uint32_t numberOfFiles,
                                      uint32_t writePolicy, void* fileData);
  static efi::Status EFIAPI GetNextFile(const efi::FirmwareVolume2Protocol* self, void* key, efi::FvFileType* fileType,
                                        efi::Guid* name, efi::FvFileAttributes* attributes, uintptr_t* size);
  static efi::Status EFIAPI GetInfo(const efi::FirmwareVolume2Protocol* self, const efi::Guid* informationType,
                                    uintptr_t* bufferSize, void* buffer);
  static efi::Status EFIAPI SetInfo(const efi::FirmwareVolume2Protocol* self, const efi::Guid* informationType,
                                    uintptr_t bufferSize, const void* buffer);
  // Copies into the caller's buffer, or a new pool block when *buffer is null.
  efi::Status Deliver(const std::vector<uint8_t>& bytes, void** buffer, uintptr_t* bufferSize);

  PoolAllocator& pool_;
  efi::Guid name_;
  Face face_;
  DevicePathBytes path_;
  std::vector<std::unique_ptr<FirmwareFile>> files_;
};

}  // namespace vorn::testfw
