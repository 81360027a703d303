/*
 * Emulates a graphics output device whose screen is a vector of 32-bit pixels, stored row after
 * row without gaps. Blt hands over to Transfer, which checks the rectangle against the current
 * mode before it copies, and counts calls and the pixels written to the screen. ChangeMode resizes
 * the pixel store and updates the mode data that callers read through the protocol. The mode
 * number indexes both the resolution list and the mode information, so the two must stay in step.
 */
#include "tests/firmware/frame_buffer.h"

#include <cstring>

#include "tests/firmware/machine.h"
#include "tests/firmware/pool_allocator.h"

namespace vorn::testfw {
namespace {

constexpr uint32_t kModeInformationVersion = 0;

// The scan line is as wide as the picture, and the row arithmetic in Transfer and Pixel relies on
// that.
efi::GraphicsOutputModeInformation InfoFor(uint32_t width, uint32_t height) {
  efi::GraphicsOutputModeInformation info{};
  info.version = kModeInformationVersion;
  info.horizontalResolution = width;
  info.verticalResolution = height;
  info.pixelFormat = efi::PixelFormat::BlueGreenRedReserved8Bit;
  info.pixelsPerScanLine = width;
  return info;
}

// Copying the bytes keeps their memory order of blue, green, red, reserved. On a little-endian
// machine pure red becomes 0x00FF0000.
uint32_t Pack(const efi::BltPixel& pixel) {
  uint32_t word;
  std::memcpy(&word, &pixel, sizeof word);
  return word;
}

efi::BltPixel Unpack(uint32_t word) {
  efi::BltPixel pixel;
  std::memcpy(&pixel, &word, sizeof pixel);
  return pixel;
}

}  // namespace

// The size asked for becomes the current mode and is added to the list if it is not one of the
// four standard ones.
FrameBuffer::FrameBuffer(uint32_t width, uint32_t height)
    : resolutions_{{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}} {
  face_.owner = this;
  face_.protocol.QueryMode = QueryMode;
  face_.protocol.SetMode = SetMode;
  face_.protocol.Blt = Blt;
  face_.protocol.mode = &mode_;
  uint32_t chosen = 0;
  for (; chosen < resolutions_.size(); ++chosen)
    if (resolutions_[chosen].width == width && resolutions_[chosen].height == height) break;
  // When nothing matched, chosen equals the old count, which is the index the new entry gets: 1920
  // by 1080 becomes mode 4 of 5.
  if (chosen == resolutions_.size()) resolutions_.push_back({width, height});
  // Must be filled before ChangeMode below, which reads the entry for the chosen mode.
  for (const auto& resolution : resolutions_) modeInfo_.push_back(InfoFor(resolution.width, resolution.height));
  mode_.maxMode = uint32_t(resolutions_.size());
  // This points at a member that ChangeMode overwrites, so the pointer stays the same across modes
  // and only its contents change.
  mode_.info = &info_;
  mode_.sizeOfInfo = sizeof info_;
  ChangeMode(chosen);
}

FrameBuffer& FrameBuffer::Of(efi::GraphicsOutputProtocol* self) { return *reinterpret_cast<Face*>(self)->owner; }

// x and y must lie inside the current mode. Widening y first keeps the product from being cut to
// 32 bits.
efi::BltPixel FrameBuffer::Pixel(uint32_t x, uint32_t y) const { return Unpack(pixels_[size_t(y) * Width() + x]); }

efi::Status FrameBuffer::ChangeMode(uint32_t mode) {
  // A refused mode leaves the current mode and the picture as they were.
  if (mode >= resolutions_.size()) return efi::status::kUnsupported;
  info_ = modeInfo_[mode];
  mode_.mode = mode;
  // A mode change clears the screen to black.
  pixels_.assign(size_t(info_.horizontalResolution) * info_.verticalResolution, 0);
  // Resizing may move the pixels, so the address is published again and one kept from an earlier
  // mode must not be used. At 640 by 480 the size below is 1,228,800 bytes.
  mode_.frameBufferBase = reinterpret_cast<efi::PhysicalAddress>(pixels_.data());
  mode_.frameBufferSize = pixels_.size() * sizeof(uint32_t);
  return efi::status::kSuccess;
}

efi::Status EFIAPI FrameBuffer::QueryMode(efi::GraphicsOutputProtocol* self, uint32_t mode, uintptr_t* sizeOfInfo,
                                          efi::GraphicsOutputModeInformation** info) {
  FrameBuffer& screen = Of(self);
  if (sizeOfInfo == nullptr || info == nullptr || mode >= screen.resolutions_.size())
    return efi::status::kInvalidParameter;
  // The answer is a pool block the caller frees, as in real firmware.
  void* block = nullptr;
  if (efi::IsError(CurrentMachine().Pool().Allocate(efi::MemoryType::BootServicesData, sizeof **info, &block)))
    return efi::status::kOutOfResources;
  // The caller gets its own copy, so changing or freeing it does not touch the screen's table.
  std::memcpy(block, &screen.modeInfo_[mode], sizeof **info);
  *info = static_cast<efi::GraphicsOutputModeInformation*>(block);
  *sizeOfInfo = sizeof **info;
  return efi::status::kSuccess;
}

efi::Status EFIAPI FrameBuffer::SetMode(efi::GraphicsOutputProtocol* self, uint32_t mode) {
  return Of(self).ChangeMode(mode);
}

// Subtracting instead of adding avoids wraparound with huge values. On an 800-wide screen, x 700
// allows a width of 100 but not 101, and x 900 fails before 800 - x is formed.
bool FrameBuffer::Fits(uintptr_t x, uintptr_t y, uintptr_t width, uintptr_t height) const {
  return x <= Width() && width <= Width() - x && y <= Height() && height <= Height() - y;
}

efi::Status EFIAPI FrameBuffer::Blt(efi::GraphicsOutputProtocol* self, efi::BltPixel* buffer,
                                    efi::BltOperation operation, uintptr_t sourceX, uintptr_t sourceY,
                                    uintptr_t destinationX, uintptr_t destinationY, uintptr_t width, uintptr_t height,
                                    uintptr_t delta) {
  return Of(self).Transfer(buffer, operation, sourceX, sourceY, destinationX, destinationY, width, height, delta);
}

efi::Status FrameBuffer::Transfer(efi::BltPixel* buffer, efi::BltOperation operation, uintptr_t sourceX,
                                  uintptr_t sourceY, uintptr_t destinationX, uintptr_t destinationY, uintptr_t width,
                                  uintptr_t height, uintptr_t delta) {
  if (width == 0 || height == 0) return efi::status::kInvalidParameter;
  if (operation != efi::BltOperation::VideoToVideo && buffer == nullptr) return efi::status::kInvalidParameter;
  // A delta of 0 means the buffer is exactly as wide as the rectangle.
  const uintptr_t stride = delta == 0 ? width * sizeof(efi::BltPixel) : delta;
  // The stride is in bytes but x is in pixels. With a delta of 400, x 5 and y 2 give byte 2 * 400
  // + 5 * 4 = 820.
  auto bufferRow = [&](uintptr_t x, uintptr_t y) {
    return reinterpret_cast<efi::BltPixel*>(reinterpret_cast<uint8_t*>(buffer) + y * stride) + x;
  };
  const uint32_t screenWidth = Width();
  // Counted before the bounds checks, so a call refused for its rectangle counts, but one with a
  // zero size or a missing buffer does not.
  ++bltCalls_;
  switch (operation) {
    case efi::BltOperation::VideoFill: {
      if (!Fits(destinationX, destinationY, width, height)) return efi::status::kInvalidParameter;
      // Only the first pixel of the buffer is read, so a fill needs no more than one.
      const uint32_t color = Pack(buffer[0]);
      for (uintptr_t y = 0; y < height; ++y)
        for (uintptr_t x = 0; x < width; ++x) pixels_[(destinationY + y) * screenWidth + destinationX + x] = color;
      pixelsSent_ += uint64_t(width) * height;
      return efi::status::kSuccess;
    }
    // This reads the screen, so pixelsSent_ stays as it is. Only the screen rectangle can be
    // checked; the buffer must be large enough for the rows written.
    case efi::BltOperation::VideoToBltBuffer: {
      if (!Fits(sourceX, sourceY, width, height)) return efi::status::kInvalidParameter;
      for (uintptr_t y = 0; y < height; ++y)
        std::memcpy(bufferRow(destinationX, destinationY + y), &pixels_[(sourceY + y) * screenWidth + sourceX],
                    width * sizeof(uint32_t));
      return efi::status::kSuccess;
    }
    case efi::BltOperation::BufferToVideo: {
      if (!Fits(destinationX, destinationY, width, height)) return efi::status::kInvalidParameter;
      for (uintptr_t y = 0; y < height; ++y)
        std::memcpy(&pixels_[(destinationY + y) * screenWidth + destinationX], bufferRow(sourceX, sourceY + y),
                    width * sizeof(uint32_t));
      pixelsSent_ += uint64_t(width) * height;
      return efi::status::kSuccess;
    }
    case efi::BltOperation::VideoToVideo: {
      if (!Fits(sourceX, sourceY, width, height) || !Fits(destinationX, destinationY, width, height))
        return efi::status::kInvalidParameter;
      // Rows are copied in the order that keeps an overlapping move intact.
      const bool upward = destinationY <= sourceY;
      for (uintptr_t i = 0; i < height; ++i) {
        // Moving 5 rows from y 0 to y 2 runs from row 4 down to row 0, so row 2 is read before row
        // 0 is written over it.
        const uintptr_t y = upward ? i : height - 1 - i;
        // Source and destination can share a row in a sideways move, which memcpy does not allow.
        std::memmove(&pixels_[(destinationY + y) * screenWidth + destinationX],
                     &pixels_[(sourceY + y) * screenWidth + sourceX], width * sizeof(uint32_t));
      }
      pixelsSent_ += uint64_t(width) * height;
      return efi::status::kSuccess;
    }
  }
  // Reached only when the operation is none of the four above.
  return efi::status::kInvalidParameter;
}

}  // namespace vorn::testfw
