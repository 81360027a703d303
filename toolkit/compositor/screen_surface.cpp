#include "toolkit/compositor/screen_surface.h"

#include <algorithm>
#include <new>

namespace vorn::toolkit {
namespace {

constexpr uintptr_t kBytesPerPixel = sizeof(efi::BltPixel);

}  // namespace

void CScreenSurface::SetOutput(efi::GraphicsOutputProtocol* gop, uint32_t width, uint32_t height) {
  gop_ = gop;
  screenWidth_ = width;
  screenHeight_ = height;
}

void CScreenSurface::Capture() {
  savedScreen_.reset();
  if (gop_ == nullptr || screenWidth_ == 0 || screenHeight_ == 0) return;
  savedScreen_.reset(new (std::nothrow_t{}) uint32_t[size_t(screenWidth_) * screenHeight_]);
  if (!savedScreen_) return;
  const efi::Status status =
      gop_->Blt(gop_, reinterpret_cast<efi::BltPixel*>(savedScreen_.get()), efi::BltOperation::VideoToBltBuffer, 0, 0,
                0, 0, screenWidth_, screenHeight_, screenWidth_ * kBytesPerPixel);
  if (efi::IsError(status)) savedScreen_.reset();
}

void CScreenSurface::FlushAll() {
  if (gop_ == nullptr || !savedScreen_) return;
  gop_->Blt(gop_, reinterpret_cast<efi::BltPixel*>(savedScreen_.get()), efi::BltOperation::BufferToVideo, 0, 0, 0, 0,
            screenWidth_, screenHeight_, screenWidth_ * kBytesPerPixel);
}

void CScreenSurface::FlushRects(std::span<const gfx::RectF> rects, const uint32_t* pixels, uint32_t stride) {
  if (gop_ == nullptr || pixels == nullptr) return;
  for (const gfx::RectF& rect : rects) {
    // Held to the screen: the firmware refuses a transfer that reaches past it.
    const int64_t x0 = std::clamp<int64_t>(int64_t(rect.x0), 0, screenWidth_);
    const int64_t y0 = std::clamp<int64_t>(int64_t(rect.y0), 0, screenHeight_);
    const int64_t x1 = std::clamp<int64_t>(int64_t(rect.x1), 0, screenWidth_);
    const int64_t y1 = std::clamp<int64_t>(int64_t(rect.y1), 0, screenHeight_);
    if (x1 <= x0 || y1 <= y0) continue;
    gop_->Blt(gop_, reinterpret_cast<efi::BltPixel*>(const_cast<uint32_t*>(pixels)), efi::BltOperation::BufferToVideo,
              uintptr_t(x0), uintptr_t(y0), uintptr_t(x0), uintptr_t(y0), uintptr_t(x1 - x0), uintptr_t(y1 - y0),
              stride * kBytesPerPixel);
  }
}

}  // namespace vorn::toolkit
