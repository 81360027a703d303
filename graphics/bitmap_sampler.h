// Pixel sources over a bitmap. BitmapRows hands out rows of a bitmap placed at a whole-pixel
// offset, untouched; BitmapSampler maps each device pixel's centre back into the bitmap and
// samples it bilinearly, holding to the edge pixels of a source rectangle so that nothing outside
// it bleeds in.
#pragma once

#include "graphics/bitmap.h"
#include "graphics/matrix.h"
#include "graphics/pixel_source.h"

namespace vorn::gfx {

class BitmapRows : public PixelSource {
 public:
  // Device pixel (x, y) shows bitmap pixel (x - dx, y - dy); callers ask only for pixels inside.
  BitmapRows(const Bitmap& bitmap, int32_t dx, int32_t dy) : bitmap_(bitmap), dx_(dx), dy_(dy) {}
  const uint32_t* Shade(int32_t x, int32_t y, int32_t count, uint32_t* scratch) override;
  bool opaque() const override { return bitmap_.opaque(); }

 private:
  const Bitmap& bitmap_;
  int32_t dx_;
  int32_t dy_;
};

class BitmapSampler : public PixelSource {
 public:
  // `deviceToBitmap` maps device coordinates to the bitmap's pixel coordinates; `source` is a
  // non-empty rectangle inside the bitmap.
  BitmapSampler(const Bitmap& bitmap, const IRect& source, const Matrix& deviceToBitmap);
  const uint32_t* Shade(int32_t x, int32_t y, int32_t count, uint32_t* out) override;
  bool opaque() const override { return bitmap_.opaque(); }

  // The bilinear mix of four pixels with weights in 256ths: fx across, fy down.
  static uint32_t Mix(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy);

 private:
  const Bitmap& bitmap_;
  IRect source_;
  Matrix map_;
};

}  // namespace vorn::gfx
