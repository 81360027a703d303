// The glyphs of one typeface at one text size: hinted metrics and anti-aliased coverage images,
// rendered by FreeType on first use and kept. Advances are whole pixels; text is positioned with
// them and with the hinting side-bearing deltas, as PenStep says.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/geometry.h"
#include "graphics/matrix.h"

struct FT_SizeRec_;

namespace vorn::gfx {

class Typeface;

struct GlyphMetrics {
  int32_t advance = 0;   // 16.16 pixels, a whole number of pixels
  int32_t lsbDelta = 0;  // hinting's change of the left side bearing, 1/64 pixel
  int32_t rsbDelta = 0;  // and of the right one
};

// Line metrics; the ascent is negative (above the baseline), the descent positive.
struct FontMetrics {
  float ascent = 0;
  float descent = 0;
  float leading = 0;
};

struct GlyphImage {
  int32_t left = 0;  // from the pen position to the first column
  int32_t top = 0;   // from the baseline up to the first row
  int32_t width = 0;
  int32_t height = 0;
  const uint8_t* coverage = nullptr;  // width x height, row after row
};

// 1.0 in the 16.16 fixed point of advances.
inline constexpr int32_t kFixedOne = 1 << 16;

// How far the pen moves for the next glyph, in 16.16 pixels: the deltas of the two glyphs that
// meet, rounded to a whole pixel, then the glyph's advance. `previousRsb` is 0 before the first.
inline int32_t KerningShift(const GlyphMetrics& glyph, int32_t previousRsb) {
  const int32_t delta = glyph.lsbDelta - previousRsb + 32;
  constexpr int32_t kSubpixels = 64;  // 26.6 fixed point
  return (delta >= 0 ? delta / kSubpixels : -((-delta + kSubpixels - 1) / kSubpixels)) * kFixedOne;
}

class GlyphCache {
 public:
  // Takes over `size`, a FreeType size object of the typeface's face.
  GlyphCache(const Typeface& typeface, FT_SizeRec_* size, int32_t size26_6);
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  float textSize() const { return float(size26_6_) / 64.0f; }
  int32_t size26_6() const { return size26_6_; }
  const FontMetrics& fontMetrics() const { return fontMetrics_; }

  GlyphMetrics Metrics(char32_t codePoint);
  // The glyph's coverage; valid until the next call on this cache. Null for an empty glyph.
  const GlyphImage* Image(char32_t codePoint);
  // The glyph drawn under the linear part of `transform` with its origin at the device point
  // `origin`, positioned relative to the origin's whole pixel (floor). Not kept.
  const GlyphImage* RenderTransformed(char32_t codePoint, const Matrix& transform, PointF origin);

  // Drops every kept glyph.
  void Clear();
  // Empties the cache and sets it to another size; false when FreeType refuses the size.
  bool Resize(int32_t size26_6);

 private:
  // Glyph images kept before the cache starts afresh; plenty for a page of any script.
  static constexpr size_t kMaxGlyphs = 2048;

  // Slots of the table that finds a code point's entry: twice the entries, a power of two.
  static constexpr size_t kSlots = 2 * kMaxGlyphs;

  struct Entry {
    char32_t codePoint = 0;
    GlyphMetrics metrics;
    GlyphImage image;
    std::vector<uint8_t> pixels;
  };

  Entry& Lookup(char32_t codePoint);
  bool Load(char32_t codePoint, Entry& entry);

  const Typeface& typeface_;
  FT_SizeRec_* size_;
  int32_t size26_6_;
  FontMetrics fontMetrics_;
  std::vector<Entry> entries_;
  std::vector<uint16_t> slots_;  // 1 + index into entries_, 0 for a free slot
  Entry transformed_;
};

}  // namespace vorn::gfx
