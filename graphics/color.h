// Colours: 32-bit ARGB words, 8 bits a channel, alpha in the top byte. Paints take colours as
// they are; bitmaps hold them premultiplied (each colour channel already multiplied by alpha),
// which in memory is the blue, green, red, reserved order of a Graphics Output pixel.
#pragma once

#include <cstdint>

namespace vorn::gfx {

using Argb = uint32_t;

inline constexpr Argb kTransparent = 0x00000000;
inline constexpr Argb kBlack = 0xFF000000;
inline constexpr Argb kWhite = 0xFFFFFFFF;
// The alpha byte of a pixel, all ones: OR-ed in, it makes a pixel opaque.
inline constexpr Argb kAlphaMask = 0xFF000000;

constexpr uint32_t AlphaOf(Argb c) { return c >> 24; }
constexpr uint32_t RedOf(Argb c) { return (c >> 16) & 0xFF; }
constexpr uint32_t GreenOf(Argb c) { return (c >> 8) & 0xFF; }
constexpr uint32_t BlueOf(Argb c) { return c & 0xFF; }

constexpr Argb MakeArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }
constexpr Argb WithAlpha(Argb c, uint32_t a) { return (c & 0x00FFFFFF) | a << 24; }

// a x b / 255, rounded to nearest, exact for all a, b in 0..255.
constexpr uint32_t MulDiv255(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// Every channel, alpha included, multiplied by `alpha` / 255.
constexpr Argb ScaleArgb(Argb c, uint32_t alpha) {
  return MulDiv255(AlphaOf(c), alpha) << 24 | MulDiv255(RedOf(c), alpha) << 16 | MulDiv255(GreenOf(c), alpha) << 8 |
         MulDiv255(BlueOf(c), alpha);
}

constexpr Argb Premultiply(Argb c) {
  const uint32_t a = AlphaOf(c);
  return a << 24 | MulDiv255(RedOf(c), a) << 16 | MulDiv255(GreenOf(c), a) << 8 | MulDiv255(BlueOf(c), a);
}

constexpr Argb Unpremultiply(Argb c) {
  const uint32_t a = AlphaOf(c);
  if (a == 0) return 0;
  auto channel = [a](uint32_t v) { return v >= a ? 255u : (v * 255 + a / 2) / a; };
  return a << 24 | channel(RedOf(c)) << 16 | channel(GreenOf(c)) << 8 | channel(BlueOf(c));
}

}  // namespace vorn::gfx
