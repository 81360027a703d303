// Source-over blending of premultiplied pixels, the only compositing rule of the layer:
//   result = source + destination x (255 - source alpha) / 255, per channel, rounded,
// with the source first scaled by a coverage or alpha in 0..255 the same way. The row operations
// come twice, plain and with SSE2; both give the same bytes for any input, and the canvas uses the
// SSE2 ones for unscaled blits and fills.
#pragma once

#include <cstdint>

#include "graphics/color.h"

namespace vorn::gfx::blend {

constexpr uint32_t SaturatingAdd(uint32_t a, uint32_t b) { return a + b > 255 ? 255 : a + b; }

constexpr Argb SourceOver(Argb dst, Argb src) {
  const uint32_t keep = 255 - AlphaOf(src);
  return SaturatingAdd(AlphaOf(src), MulDiv255(AlphaOf(dst), keep)) << 24 |
         SaturatingAdd(RedOf(src), MulDiv255(RedOf(dst), keep)) << 16 |
         SaturatingAdd(GreenOf(src), MulDiv255(GreenOf(dst), keep)) << 8 |
         SaturatingAdd(BlueOf(src), MulDiv255(BlueOf(dst), keep));
}

// Combined coverage of two masks.
constexpr uint8_t Coverage(uint32_t a, uint32_t b) { return uint8_t(MulDiv255(a, b)); }

namespace scalar {
// dst = src x alpha over dst.
void BlendRow(uint32_t* dst, const uint32_t* src, int count, uint32_t alpha);
// As BlendRow with every source alpha taken as 255 (an opaque bitmap).
void BlendOpaqueRow(uint32_t* dst, const uint32_t* src, int count, uint32_t alpha);
// dst = colour over dst.
void FillRow(uint32_t* dst, int count, Argb color);
// Per-pixel coverage.
void BlendRowMasked(uint32_t* dst, const uint32_t* src, const uint8_t* coverage, int count);
void FillRowMasked(uint32_t* dst, Argb color, const uint8_t* coverage, int count);
}  // namespace scalar

namespace sse2 {
void BlendRow(uint32_t* dst, const uint32_t* src, int count, uint32_t alpha);
void BlendOpaqueRow(uint32_t* dst, const uint32_t* src, int count, uint32_t alpha);
void FillRow(uint32_t* dst, int count, Argb color);
}  // namespace sse2

}  // namespace vorn::gfx::blend
