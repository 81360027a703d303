/*
 * Blends a row one pixel at a time, scaling the source by alpha or coverage before SourceOver. The
 * SSE2 forms finish their rows with BlendRow, BlendOpaqueRow and FillRow, for the up to three
 * pixels left after their groups of four.
 */
#include "graphics/blend.h"

namespace vorn::gfx::blend::scalar {

void BlendRow(uint32_t* dst, const uint32_t* src, int count, uint32_t alpha) {
  if (alpha == 255) {
    for (int i = 0; i < count; ++i) dst[i] = SourceOver(dst[i], src[i]);
    return;
  }
  for (int i = 0; i < count; ++i) dst[i] = SourceOver(dst[i], ScaleArgb(src[i], alpha));
}

void BlendOpaqueRow(uint32_t* dst, const uint32_t* src, int count, uint32_t alpha) {
  // The alpha bits are set before scaling, so alpha 128 gives a source alpha of 128 whatever the
  // top byte held.
  for (int i = 0; i < count; ++i) dst[i] = SourceOver(dst[i], ScaleArgb(src[i] | kAlphaMask, alpha));
}

void FillRow(uint32_t* dst, int count, Argb color) {
  for (int i = 0; i < count; ++i) dst[i] = SourceOver(dst[i], color);
}

void BlendRowMasked(uint32_t* dst, const uint32_t* src, const uint8_t* coverage, int count) {
  for (int i = 0; i < count; ++i) {
    if (coverage[i] != 0) dst[i] = SourceOver(dst[i], ScaleArgb(src[i], coverage[i]));
  }
}

void FillRowMasked(uint32_t* dst, Argb color, const uint8_t* coverage, int count) {
  for (int i = 0; i < count; ++i) {
    if (coverage[i] != 0) dst[i] = SourceOver(dst[i], ScaleArgb(color, coverage[i]));
  }
}

}  // namespace vorn::gfx::blend::scalar
