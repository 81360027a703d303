// The graphics output device: a linear frame buffer in a list of modes that always includes
// 1024x768, Blt in its four operations with the firmware's bounds checks, and pixels a test can
// read back, with a count of what the driver sent.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/uefi/protocols/graphics_output.h"

namespace vorn::testfw {

class FrameBuffer {
 public:
  // The modes offered; the chosen size is added when it is not among them, and starts current.
  FrameBuffer(uint32_t width, uint32_t height);
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;

  efi::GraphicsOutputProtocol* Protocol() { return &face_.protocol; }

  uint32_t Width() const { return info_.horizontalResolution; }
  uint32_t Height() const { return info_.verticalResolution; }
  efi::BltPixel Pixel(uint32_t x, uint32_t y) const;
  // The frame as 0x00RRGGBB words, row by row.
  const std::vector<uint32_t>& Pixels() const { return pixels_; }
  // Pixels written to the screen by Blt since the count was last cleared.
  uint64_t PixelsSent() const { return pixelsSent_; }
  uint64_t BltCalls() const { return bltCalls_; }
  void ClearCounts() { pixelsSent_ = bltCalls_ = 0; }

 private:
  struct Face {
    efi::GraphicsOutputProtocol protocol;
    FrameBuffer* owner;
  };
  struct Resolution {
    uint32_t width;
    uint32_t height;
  };

  static FrameBuffer& Of(efi::GraphicsOutputProtocol* self);
  static efi::Status EFIAPI QueryMode(efi::GraphicsOutputProtocol* self, uint32_t mode, uintptr_t* sizeOfInfo,
                                      efi::GraphicsOutputModeInformation** info);
  static efi::Status EFIAPI SetMode(efi::GraphicsOutputProtocol* self, uint32_t mode);
  static efi::Status EFIAPI Blt(efi::GraphicsOutputProtocol* self, efi::BltPixel* buffer, efi::BltOperation operation,
                                uintptr_t sourceX, uintptr_t sourceY, uintptr_t destinationX, uintptr_t destinationY,
                                uintptr_t width, uintptr_t height, uintptr_t delta);

  efi::Status ChangeMode(uint32_t mode);
  bool Fits(uintptr_t x, uintptr_t y, uintptr_t width, uintptr_t height) const;
  efi::Status Transfer(efi::BltPixel* buffer, efi::BltOperation operation, uintptr_t sourceX, uintptr_t sourceY,
                       uintptr_t destinationX, uintptr_t destinationY, uintptr_t width, uintptr_t height,
                       uintptr_t delta);

  Face face_;
  std::vector<Resolution> resolutions_;
  efi::GraphicsOutputMode mode_{};
  efi::GraphicsOutputModeInformation info_{};
  // QueryMode hands out pool blocks in real firmware; these are the answers it copies.
  std::vector<efi::GraphicsOutputModeInformation> modeInfo_;
  std::vector<uint32_t> pixels_;
  uint64_t pixelsSent_ = 0;
  uint64_t bltCalls_ = 0;
};

}  // namespace vorn::testfw
