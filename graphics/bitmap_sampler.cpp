/*
 * Supplies rows of source pixels, either as pointers straight into a bitmap or as bilinear samples
 * written to the caller's buffer. The sampler maps the first pixel's centre once, steps along the
 * row in bitmap space, and hands four neighbours and two fractions to Mix for each pixel.
 */
#include "graphics/bitmap_sampler.h"

#include <algorithm>

#include "graphics/scalar_math.h"

namespace vorn::gfx {
namespace {

// Sample positions are held in 1/256 of a pixel.
constexpr int32_t kSubpixelBits = 8;
constexpr int32_t kSubpixels = 1 << kSubpixelBits;
// Times kSubpixels this is 2^30, so the conversion in Fixed stays inside int32_t.
constexpr float kPositionLimit = 1 << 22;

int32_t Fixed(float v) { return int32_t(math::Round(std::clamp(v, -kPositionLimit, kPositionLimit) * kSubpixels)); }

}  // namespace

const uint32_t* BitmapRows::Shade(int32_t x, int32_t y, int32_t, uint32_t*) { return bitmap_.Row(y - dy_) + (x - dx_); }

BitmapSampler::BitmapSampler(const Bitmap& bitmap, const IRect& source, const Matrix& deviceToBitmap)
    : bitmap_(bitmap), source_(source), map_(deviceToBitmap) {}

uint32_t BitmapSampler::Mix(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy) {
  const uint32_t w00 = (kSubpixels - fx) * (kSubpixels - fy), w01 = fx * (kSubpixels - fy);
  const uint32_t w10 = (kSubpixels - fx) * fy, w11 = fx * fy;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sum = ((p00 >> shift) & 0xFF) * w00 + ((p01 >> shift) & 0xFF) * w01 + ((p10 >> shift) & 0xFF) * w10 +
                         ((p11 >> shift) & 0xFF) * w11;
    // The four weights total 65536, so adding half of that rounds to nearest. With fx 128 and fy
    // 0, channels 10 and 21 give 15.5, stored as 16.
    out |= ((sum + (1u << (2 * kSubpixelBits - 1))) >> (2 * kSubpixelBits)) << shift;
  }
  return out;
}

const uint32_t* BitmapSampler::Shade(int32_t x, int32_t y, int32_t count, uint32_t* out) {
  // Bitmap coordinates of the first pixel's centre, less half a pixel so that whole numbers
  // land on pixel centres.
  const PointF start = map_.Map({float(x) + 0.5f, float(y) + 0.5f});
  const int32_t lastX = source_.x1 - 1, lastY = source_.y1 - 1;
  for (int32_t i = 0; i < count; ++i) {
    // Each position is computed from start, not from the previous pixel, so rounding errors do not
    // build up along a row.
    const int32_t u = Fixed(start.x + map_.sx * float(i) - 0.5f);
    const int32_t v = Fixed(start.y + map_.ky * float(i) - 0.5f);
    // The shift rounds down, also below zero: u = -64 gives cx = -1 and fx = 192.
    const int32_t cx = u >> kSubpixelBits, cy = v >> kSubpixelBits;
    const uint32_t fx = uint32_t(u & (kSubpixels - 1)), fy = uint32_t(v & (kSubpixels - 1));
    const int32_t x0 = std::clamp(cx, source_.x0, lastX), x1 = std::clamp(cx + 1, source_.x0, lastX);
    const int32_t y0 = std::clamp(cy, source_.y0, lastY), y1 = std::clamp(cy + 1, source_.y0, lastY);
    const uint32_t* top = bitmap_.Row(y0);
    const uint32_t* bottom = bitmap_.Row(y1);
    out[i] = Mix(top[x0], top[x1], bottom[x0], bottom[x1], fx, fy);
  }
  return out;
}

}  // namespace vorn::gfx
