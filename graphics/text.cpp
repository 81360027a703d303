#include "graphics/text.h"

#include "graphics/typeface.h"

namespace vorn::gfx {

GlyphCache* GlyphCacheFor(const Paint& paint) {
  return paint.typeface != nullptr ? paint.typeface->CacheFor(paint.textSize) : nullptr;
}

float MeasureText(const Paint& paint, std::u16string_view text) {
  GlyphCache* cache = GlyphCacheFor(paint);
  if (cache == nullptr) return 0;
  int32_t width = 0, previousRsb = 0;
  ForEachCodePoint(text, [&](char32_t c) {
    const GlyphMetrics m = cache->Metrics(c);
    width += KerningShift(m, previousRsb) + m.advance;
    previousRsb = m.rsbDelta;
  });
  return float(width) / float(kFixedOne);
}

float MeasureText(const Paint& paint, std::string_view text) {
  GlyphCache* cache = GlyphCacheFor(paint);
  if (cache == nullptr) return 0;
  int32_t width = 0, previousRsb = 0;
  for (const char byte : text) {
    const GlyphMetrics m = cache->Metrics(char32_t(uint8_t(byte)));
    width += KerningShift(m, previousRsb) + m.advance;
    previousRsb = m.rsbDelta;
  }
  return float(width) / float(kFixedOne);
}

FontMetrics MetricsOf(const Paint& paint) {
  GlyphCache* cache = GlyphCacheFor(paint);
  return cache != nullptr ? cache->fontMetrics() : FontMetrics{};
}

}  // namespace vorn::gfx
