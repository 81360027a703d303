// The screen: a thin owner of the Graphics Output protocol that sends rectangles of the back
// buffer to video, and can keep a copy of the whole screen to put back later.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "graphics/geometry.h"
#include "platform/uefi/protocols/graphics_output.h"
#include "toolkit/base/singleton.h"

namespace vorn::toolkit {

class CScreenSurface final : public Singleton<CScreenSurface> {
 public:
  void SetOutput(efi::GraphicsOutputProtocol* gop, uint32_t width, uint32_t height);
  efi::GraphicsOutputProtocol* Output() const { return gop_; }
  uint32_t ScreenWidth() const { return screenWidth_; }
  uint32_t ScreenHeight() const { return screenHeight_; }

  // Reads the whole screen into the saved copy (made anew); without memory there is no copy.
  void Capture();
  // Writes the saved copy back to the whole screen, when there is one.
  void FlushAll();
  bool HasSavedScreen() const { return savedScreen_ != nullptr; }
  // Sends each non-empty rectangle of `pixels` (a buffer of the screen's size, `stride` pixels a
  // row) to the same place on the screen.
  void FlushRects(std::span<const gfx::RectF> rects, const uint32_t* pixels, uint32_t stride);

 private:
  friend class Singleton<CScreenSurface>;
  CScreenSurface() = default;
  ~CScreenSurface() = default;

  efi::GraphicsOutputProtocol* gop_ = nullptr;
  uint32_t screenWidth_ = 0;
  uint32_t screenHeight_ = 0;
  std::unique_ptr<uint32_t[]> savedScreen_;
};

}  // namespace vorn::toolkit
