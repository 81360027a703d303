// An offscreen surface: a canvas over its own buffer of width x height premultiplied 32-bit
// pixels, transparent when made. Views cache their rendering in one; controls that write pixels
// themselves reach the buffer directly.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/bitmap.h"
#include "graphics/canvas.h"
#include "platform/base/result.h"

namespace vorn::toolkit {

class COffscreenSurface {
 public:
  // Fails for a negative or oversized side and when memory runs out.
  static Result<std::unique_ptr<COffscreenSurface>> Create(int32_t width, int32_t height);

  COffscreenSurface(const COffscreenSurface&) = delete;
  COffscreenSurface& operator=(const COffscreenSurface&) = delete;

  int32_t Width() const { return bitmap_.width(); }
  int32_t Height() const { return bitmap_.height(); }
  gfx::Bitmap& Bitmap() { return bitmap_; }
  const gfx::Bitmap& Bitmap() const { return bitmap_; }
  gfx::Canvas& Canvas() { return *canvas_; }
  uint32_t* Pixels() { return bitmap_.pixels(); }

  // Every pixel transparent black.
  void Clear() { bitmap_.Erase(gfx::kTransparent); }

 private:
  explicit COffscreenSurface(gfx::Bitmap bitmap);

  gfx::Bitmap bitmap_;
  std::unique_ptr<gfx::Canvas> canvas_;
};

}  // namespace vorn::toolkit
