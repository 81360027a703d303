// How a canvas draws: colour, fill or stroke, anti-aliasing, text settings and the optional
// shader, colour filter and mask filter. A plain value, cheap to copy.
#pragma once

#include <optional>

#include "graphics/blur_mask.h"
#include "graphics/color.h"
#include "graphics/color_matrix.h"
#include "graphics/radial_gradient.h"

namespace vorn::gfx {

class Typeface;

enum class PaintStyle : uint8_t { kFill, kStroke };
enum class TextAlign : uint8_t { kLeft, kCenter, kRight };

struct Paint {
  static constexpr float kDefaultTextSize = 12;

  // As it is, not premultiplied. For bitmaps only its alpha counts.
  Argb color = kBlack;
  PaintStyle style = PaintStyle::kFill;
  // 0 is a hairline: one pixel wide, whatever the transform.
  float strokeWidth = 0;
  bool antiAlias = false;

  float textSize = kDefaultTextSize;
  // Not owned; null draws and measures no text.
  const Typeface* typeface = nullptr;
  // Where the text's x lies: at its start, its middle or its end.
  TextAlign textAlign = TextAlign::kLeft;

  // Replaces the colour, modulated by the colour's alpha.
  std::optional<RadialGradient> shader;
  std::optional<ColorMatrix> colorFilter;
  std::optional<BlurMask> maskFilter;

  uint32_t alpha() const { return AlphaOf(color); }
};

}  // namespace vorn::gfx
