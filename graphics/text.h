// Measuring text with a paint's typeface and size, the way the canvas places it: whole-pixel
// hinted advances with the side-bearing deltas of neighbouring glyphs (KerningShift).
#pragma once

#include <string_view>

#include "graphics/glyph_cache.h"
#include "graphics/paint.h"

namespace vorn::gfx {

// Calls `visit(codePoint)` for each code point of UTF-16 text; a high surrogate followed by a
// low one is one code point, any other unit stands for itself.
template <typename Visit>
void ForEachCodePoint(std::u16string_view text, Visit&& visit) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    if ((unit & 0xFC00) == 0xD800 && i + 1 < text.size() && (text[i + 1] & 0xFC00) == 0xDC00) {
      visit(char32_t(0x10000 + ((unit - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00)));
      ++i;
    } else {
      visit(unit);
    }
  }
}

// The glyph cache of a paint: its typeface at its text size; null when there is no typeface or
// the size cannot be drawn.
GlyphCache* GlyphCacheFor(const Paint& paint);

// Width in pixels of the text set in one run.
float MeasureText(const Paint& paint, std::u16string_view text);
// 8-bit text, each byte one character.
float MeasureText(const Paint& paint, std::string_view text);

// The paint's line metrics; all 0 without a typeface.
FontMetrics MetricsOf(const Paint& paint);

}  // namespace vorn::gfx
