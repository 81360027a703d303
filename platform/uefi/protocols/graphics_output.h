// The linear frame buffer and its block transfers.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kGraphicsOutputProtocolGuid = {
    0x9042A9DE, 0x23DC, 0x4A38, {0x96, 0xFB, 0x7A, 0xDE, 0xD0, 0x80, 0x51, 0x6A}};
inline constexpr Guid kEdidActiveProtocolGuid = {
    0xBD8C1056, 0x9F36, 0x44EC, {0x92, 0xA8, 0xA6, 0x33, 0x7F, 0x81, 0x79, 0x86}};

struct BltPixel {
  uint8_t blue;
  uint8_t green;
  uint8_t red;
  uint8_t reserved;
};
static_assert(sizeof(BltPixel) == 4);

enum class PixelFormat : uint32_t { RedGreenBlueReserved8Bit, BlueGreenRedReserved8Bit, BitMask, BltOnly };

struct PixelBitmask {
  uint32_t red, green, blue, reserved;
};

struct GraphicsOutputModeInformation {
  uint32_t version;
  uint32_t horizontalResolution;
  uint32_t verticalResolution;
  PixelFormat pixelFormat;
  PixelBitmask pixelInformation;
  uint32_t pixelsPerScanLine;
};

struct GraphicsOutputMode {
  uint32_t maxMode;
  uint32_t mode;
  GraphicsOutputModeInformation* info;
  uintptr_t sizeOfInfo;
  PhysicalAddress frameBufferBase;
  uintptr_t frameBufferSize;
};

enum class BltOperation : uint32_t { VideoFill, VideoToBltBuffer, BufferToVideo, VideoToVideo };

struct GraphicsOutputProtocol {
  Status EFIAPI (*QueryMode)(GraphicsOutputProtocol* self, uint32_t mode, uintptr_t* sizeOfInfo,
                             GraphicsOutputModeInformation** info);
  Status EFIAPI (*SetMode)(GraphicsOutputProtocol* self, uint32_t mode);
  Status EFIAPI (*Blt)(GraphicsOutputProtocol* self, BltPixel* buffer, BltOperation operation, uintptr_t sourceX,
                       uintptr_t sourceY, uintptr_t destinationX, uintptr_t destinationY, uintptr_t width,
                       uintptr_t height, uintptr_t delta);
  GraphicsOutputMode* mode;
};

}  // namespace efi
