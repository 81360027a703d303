// The flash driver's interface, installed by the driver that every firmware image carries, and the
// platform's optional notice that a flash tool is about to write.
#pragma once

#include <cstddef>

#include "platform/uefi/base.h"
#include "platform/uefi/protocols/console_control.h"

namespace efi {

inline constexpr Guid kFlashUpdateProtocolGuid = {
    0x87D4C966, 0x0B3D, 0x486B, {0x8D, 0x53, 0xE5, 0xD1, 0xC9, 0xD8, 0x2E, 0x40}};
// The same GUID as the console-control protocol: a platform's member 2 takes the call.
inline constexpr const Guid& kFlashNotifyProtocolGuid = kConsoleControlProtocolGuid;

using FlashProgressCallback = void EFIAPI (*)();

// What the image says of itself, and the two words the flash driver and its caller share.
struct FlashInfoBlock {
  uint8_t reserved0[25];
  const char* versionHigh;  // first half of the image's version
  const char* versionLow;   // second half
  uint8_t reserved1[8];
  const char* date;
  uint8_t reserved2[4];
  uint32_t* modeWord;  // set to kFlashModeUpdate before a check and before a write
  uint32_t* progress;  // counts down while the image is written
  const char* model;
  const char* errorText;  // after a failed write
} __attribute__((packed));
static_assert(offsetof(FlashInfoBlock, versionHigh) == 25);
static_assert(offsetof(FlashInfoBlock, versionLow) == 33);
static_assert(offsetof(FlashInfoBlock, date) == 49);
static_assert(offsetof(FlashInfoBlock, modeWord) == 61);
static_assert(offsetof(FlashInfoBlock, progress) == 69);
static_assert(offsetof(FlashInfoBlock, model) == 77);
static_assert(offsetof(FlashInfoBlock, errorText) == 85);

inline constexpr uint32_t kFlashModeUpdate = 0x40101;
// The last argument of the check and the write.
inline constexpr uint64_t kFlashWholeImage = 16;

struct FlashUpdateProtocol {
  uint64_t reserved;
  FlashInfoBlock* info;
  // 0: written.
  uint32_t EFIAPI (*Write)(const void* image, FlashProgressCallback progress, uint64_t flags);
  // 0: the image is one this board can take.
  uint32_t EFIAPI (*Check)(const void* image, FlashProgressCallback progress, uint64_t flags);
};
static_assert(offsetof(FlashUpdateProtocol, info) == 8);
static_assert(offsetof(FlashUpdateProtocol, Write) == 16);
static_assert(offsetof(FlashUpdateProtocol, Check) == 24);

struct FlashNotifyProtocol {
  void* member0;
  void* member1;
  Status EFIAPI (*Notify)(FlashNotifyProtocol* self, const Char16* toolName);
};

}  // namespace efi
