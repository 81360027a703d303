// What the firmware tells an image about itself: where it came from and where it sits in memory.
#pragma once

#include "platform/uefi/system_table.h"

namespace efi {

inline constexpr Guid kLoadedImageProtocolGuid = {
    0x5B1B31A1, 0x9562, 0x11D2, {0x8E, 0x3F, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
inline constexpr Guid kLoadedImageDevicePathProtocolGuid = {
    0xBC62157E, 0x3E33, 0x4FEC, {0x99, 0x20, 0x2D, 0x3B, 0x36, 0xD7, 0x50, 0xDF}};

struct LoadedImageProtocol {
  uint32_t revision;
  Handle parentHandle;
  SystemTable* systemTable;
  Handle deviceHandle;
  DevicePathProtocol* filePath;
  void* reserved;
  uint32_t loadOptionsSize;
  void* loadOptions;
  void* imageBase;
  uint64_t imageSize;
  MemoryType imageCodeType;
  MemoryType imageDataType;
  Status EFIAPI (*Unload)(Handle imageHandle);
};
static_assert(offsetof(LoadedImageProtocol, imageBase) == 0x40);

}  // namespace efi
