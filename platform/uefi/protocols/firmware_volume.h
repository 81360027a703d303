// Firmware volumes as the DXE phase serves them: files by name GUID, and their sections.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kFirmwareVolume2ProtocolGuid = {
    0x220E73B6, 0x6BDB, 0x4413, {0x84, 0x05, 0xB9, 0x74, 0xB1, 0x08, 0x61, 0x9A}};

using FvFileType = uint8_t;
using FvFileAttributes = uint32_t;
using FvAttributes = uint64_t;
using SectionType = uint8_t;

namespace fv_file_type {
inline constexpr FvFileType kAll = 0x00;
inline constexpr FvFileType kRaw = 0x01;
inline constexpr FvFileType kFreeform = 0x02;
inline constexpr FvFileType kDriver = 0x07;
inline constexpr FvFileType kApplication = 0x09;
inline constexpr FvFileType kFirmwareVolumeImage = 0x0B;
inline constexpr FvFileType kPad = 0xF0;
}  // namespace fv_file_type

namespace section_type {
inline constexpr SectionType kCompression = 0x01;
inline constexpr SectionType kGuidDefined = 0x02;
inline constexpr SectionType kPe32 = 0x10;
inline constexpr SectionType kUserInterface = 0x15;
inline constexpr SectionType kFirmwareVolumeImage = 0x17;
inline constexpr SectionType kFreeformSubtypeGuid = 0x18;
inline constexpr SectionType kRaw = 0x19;
}  // namespace section_type

struct FirmwareVolume2Protocol {
  Status EFIAPI (*GetVolumeAttributes)(const FirmwareVolume2Protocol* self, FvAttributes* attributes);
  Status EFIAPI (*SetVolumeAttributes)(const FirmwareVolume2Protocol* self, FvAttributes* attributes);
  Status EFIAPI (*ReadFile)(const FirmwareVolume2Protocol* self, const Guid* name, void** buffer, uintptr_t* bufferSize,
                            FvFileType* foundType, FvFileAttributes* fileAttributes, uint32_t* authenticationStatus);
  Status EFIAPI (*ReadSection)(const FirmwareVolume2Protocol* self, const Guid* name, SectionType sectionType,
                               uintptr_t sectionInstance, void** buffer, uintptr_t* bufferSize,
                               uint32_t* authenticationStatus);
  Status EFIAPI (*WriteFile)(const FirmwareVolume2Protocol* self, uint32_t numberOfFiles, uint32_t writePolicy,
                             void* fileData);
  Status EFIAPI (*GetNextFile)(const FirmwareVolume2Protocol* self, void* key, FvFileType* fileType, Guid* name,
                               FvFileAttributes* attributes, uintptr_t* size);
  uint32_t keySize;
  Handle parentHandle;
  Status EFIAPI (*GetInfo)(const FirmwareVolume2Protocol* self, const Guid* informationType, uintptr_t* bufferSize,
                           void* buffer);
  Status EFIAPI (*SetInfo)(const FirmwareVolume2Protocol* self, const Guid* informationType, uintptr_t bufferSize,
                           const void* buffer);
};

// The block device under a firmware volume: where the volume lies in memory and how large it is.
inline constexpr Guid kFirmwareVolumeBlock2ProtocolGuid = {
    0x8F644FA9, 0xE850, 0x4DB1, {0x9C, 0xE2, 0x0B, 0x44, 0x69, 0x8E, 0x8D, 0xA4}};

struct FirmwareVolumeBlock2Protocol {
  Status EFIAPI (*GetAttributes)(const FirmwareVolumeBlock2Protocol* self, uint32_t* attributes);
  Status EFIAPI (*SetAttributes)(const FirmwareVolumeBlock2Protocol* self, uint32_t* attributes);
  Status EFIAPI (*GetPhysicalAddress)(const FirmwareVolumeBlock2Protocol* self, PhysicalAddress* address);
  // The size of the block at `lba` and how many blocks of that size follow it, itself included.
  Status EFIAPI (*GetBlockSize)(const FirmwareVolumeBlock2Protocol* self, Lba lba, uintptr_t* blockSize,
                                uintptr_t* numberOfBlocks);
  Status EFIAPI (*Read)(const FirmwareVolumeBlock2Protocol* self, Lba lba, uintptr_t offset, uintptr_t* numBytes,
                        uint8_t* buffer);
  Status EFIAPI (*Write)(const FirmwareVolumeBlock2Protocol* self, Lba lba, uintptr_t offset, uintptr_t* numBytes,
                         const uint8_t* buffer);
  Status EFIAPI (*EraseBlocks)(const FirmwareVolumeBlock2Protocol* self, ...);
  Handle parentHandle;
};

// Section headers as they sit in a volume; the driver reads them when it walks a capsule by hand.
struct CommonSectionHeader {
  uint8_t size[3];
  SectionType type;
};
static_assert(sizeof(CommonSectionHeader) == 4);

}  // namespace efi
