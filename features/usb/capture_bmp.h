// The screen capture's file: a 32-bit bottom-up BMP of the frame copied when F12 was pressed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/bytes.h"
#include "platform/base/result.h"
#include "platform/uefi/protocols/file_system.h"

namespace vorn::features {

struct BmpFileHeader {
  char signature[2];
  uint32_t fileSize;
  uint32_t reserved;
  uint32_t pixelOffset;
  uint32_t infoSize;
  int32_t width;
  int32_t height;  // positive: rows bottom-up
  uint16_t planes;
  uint16_t bitsPerPixel;
  uint32_t compression;
  uint32_t imageSize;
  int32_t horizontalResolution;
  int32_t verticalResolution;
  uint32_t coloursUsed;
  uint32_t importantColours;
} __attribute__((packed));
static_assert(sizeof(BmpFileHeader) == 54);
static_assert(offsetof(BmpFileHeader, width) == 18);
static_assert(offsetof(BmpFileHeader, imageSize) == 34);

inline constexpr size_t kBmpBytesPerPixel = 4;

// A frame copied from the screen: `width` x `height` pixels of four bytes (blue, green, red,
// reserved), top row first.
struct CapturedFrame {
  Bytes pixels;
  uint32_t width = 0;
  uint32_t height = 0;
};

// Writes the frame as a BMP, replacing the file's contents. EFI_OUT_OF_RESOURCES without memory
// for the file; a drive that takes less than the whole file fails the write.
Result<void> CaptureWriteBmp(efi::FileProtocol* file, const CapturedFrame& frame);

}  // namespace vorn::features
