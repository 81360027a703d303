/*
 * Turns code points into hinted metrics and coverage images with one FreeType size object. Metrics
 * and Image both go through Lookup, which calls Load at a code point's first request and keeps the
 * outcome until Clear; RenderTransformed goes past the table and reuses a single entry. A face has
 * one active size at a time, so each path that loads a glyph first activates this cache's size,
 * under a LibraryGuard.
 */
#include "graphics/glyph_cache.h"

#include <algorithm>
#include <cstddef>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include "graphics/scalar_math.h"
#include "graphics/typeface.h"
#include "platform/libguard/library_guard.h"

namespace vorn::gfx {
namespace {

// Hinted outlines, never the font's embedded bitmaps, so every size looks alike.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL;
constexpr int32_t k26_6To16_16 = 1 << 10;
constexpr float kFixed16_16 = float(kFixedOne);
// Knuth's multiplicative hash: spreads neighbouring code points over the table.
constexpr uint32_t kHashMultiplier = 2654435761u;

int32_t RoundToPixel(FT_Pos v) { return int32_t((v + 32) & ~FT_Pos(63)); }

// Copies FreeType's rendered bitmap (rows may be padded or stored bottom-up) into `pixels`.
bool CopyBitmap(const FT_GlyphSlot slot, GlyphImage& image, std::vector<uint8_t>& pixels) {
  const FT_Bitmap& bitmap = slot->bitmap;
  image = {};
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) {
    pixels.clear();
    return false;
  }
  image.left = slot->bitmap_left;
  image.top = slot->bitmap_top;
  image.width = int32_t(bitmap.width);
  image.height = int32_t(bitmap.rows);
  pixels.resize(size_t(image.width) * size_t(image.height));
  const int pitch = bitmap.pitch;
  // A negative pitch puts the top row last in memory: with pitch -8 and 3 rows it starts at buffer
  // + 16, and adding the pitch still moves one row down.
  const uint8_t* first = pitch >= 0 ? bitmap.buffer : bitmap.buffer - ptrdiff_t(pitch) * (image.height - 1);
  for (int32_t row = 0; row < image.height; ++row) {
    std::copy_n(first + ptrdiff_t(row) * pitch, image.width, pixels.data() + size_t(row) * size_t(image.width));
  }
  // Stays valid when entries_ grows: moving an Entry hands over its vector's buffer without
  // changing the address.
  image.coverage = pixels.data();
  return true;
}

}  // namespace

GlyphCache::GlyphCache(const Typeface& typeface, FT_SizeRec_* size, int32_t size26_6)
    : typeface_(typeface), size_(size), size26_6_(size26_6) {}

GlyphCache::~GlyphCache() {
  LibraryGuard guard;
  FT_Done_Size(size_);
}

void GlyphCache::Clear() {
  entries_.clear();
  slots_.assign(kSlots, 0);
}

// A refused size still leaves the cache empty and size26_6_ changed, while fontMetrics_ keeps its
// earlier values.
bool GlyphCache::Resize(int32_t size26_6) {
  Clear();
  size26_6_ = size26_6;
  LibraryGuard guard;
  if (FT_Activate_Size(size_) != 0 || FT_Set_Char_Size(typeface_.face(), 0, size26_6, 0, 0) != 0) return false;
  // Ascent and descent as hinting rounds them; the leading is the font's own line gap, which
  // rounding the three separately could turn negative.
  const FT_Size_Metrics& m = size_->metrics;
  const FT_Face face = typeface_.face();
  fontMetrics_.ascent = -float(m.ascender) / 64.0f;
  fontMetrics_.descent = -float(m.descender) / 64.0f;
  // In font units, with the descender negative: height 1200, ascender 900 and descender -200 leave
  // 100, which at 10 pixels and 1000 units per EM is 1 pixel.
  const float gap = float(face->height - face->ascender + face->descender);
  fontMetrics_.leading = std::max(0.0f, gap * float(size26_6) / 64.0f / float(face->units_per_EM));
  return true;
}

GlyphCache::Entry& GlyphCache::Lookup(char32_t codePoint) {
  // Checked ahead of the search, so the lookup after the 2048th glyph empties the table even if
  // its own glyph is kept. The limit also leaves free slots, without which the probe below might
  // not end.
  if (slots_.empty() || entries_.size() >= kMaxGlyphs) Clear();
  // Linear probing from a multiplicative hash; the table is never more than half full.
  size_t slot = (uint32_t(codePoint) * kHashMultiplier) & (kSlots - 1);
  while (slots_[slot] != 0) {
    Entry& entry = entries_[slots_[slot] - 1u];
    if (entry.codePoint == codePoint) return entry;
    slot = (slot + 1) & (kSlots - 1);
  }
  entries_.emplace_back();
  slots_[slot] = uint16_t(entries_.size());
  Entry& entry = entries_.back();
  entry.codePoint = codePoint;
  // A failed load is not reported: the entry stays, without an image, and is not tried again
  // before the next Clear.
  Load(codePoint, entry);
  return entry;
}

bool GlyphCache::Load(char32_t codePoint, Entry& entry) {
  LibraryGuard guard;
  FT_Face face = typeface_.face();
  if (FT_Activate_Size(size_) != 0) return false;
  const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(codePoint));
  if (FT_Load_Glyph(face, index, kLoadFlags) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  // Stored before rendering, so that a space, which has no pixels, still gets its advance.
  entry.metrics.advance = RoundToPixel(slot->advance.x) * k26_6To16_16;
  entry.metrics.lsbDelta = int32_t(slot->lsb_delta);
  entry.metrics.rsbDelta = int32_t(slot->rsb_delta);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  return CopyBitmap(slot, entry.image, entry.pixels);
}

GlyphMetrics GlyphCache::Metrics(char32_t codePoint) { return Lookup(codePoint).metrics; }

const GlyphImage* GlyphCache::Image(char32_t codePoint) {
  const Entry& entry = Lookup(codePoint);
  return entry.image.coverage != nullptr ? &entry.image : nullptr;
}

const GlyphImage* GlyphCache::RenderTransformed(char32_t codePoint, const Matrix& m, PointF origin) {
  // FreeType's y axis points up: conjugate the linear part by a flip of y.
  FT_Matrix linear;
  linear.xx = FT_Fixed(math::Round(m.sx * kFixed16_16));
  linear.xy = FT_Fixed(math::Round(-m.kx * kFixed16_16));
  linear.yx = FT_Fixed(math::Round(-m.ky * kFixed16_16));
  linear.yy = FT_Fixed(math::Round(m.sy * kFixed16_16));
  FT_Vector shift;
  // Only the fraction of the origin, in 1/64 pixel: (10.25, 20.75) gives 16 and, with y upwards,
  // -48.
  shift.x = FT_Pos(math::Round((origin.x - math::Floor(origin.x)) * 64));
  shift.y = FT_Pos(math::Round(-(origin.y - math::Floor(origin.y)) * 64));
  LibraryGuard guard;
  FT_Face face = typeface_.face();
  if (FT_Activate_Size(size_) != 0) return nullptr;
  const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(codePoint));
  FT_Set_Transform(face, &linear, &shift);
  bool drawn = FT_Load_Glyph(face, index, kLoadFlags) == 0 &&
               FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0 &&
               CopyBitmap(face->glyph, transformed_.image, transformed_.pixels);
  // The transform stays with the face, so it is taken off even after a failure; otherwise Load
  // would keep glyphs drawn under it.
  FT_Set_Transform(face, nullptr, nullptr);
  return drawn ? &transformed_.image : nullptr;
}

}  // namespace vorn::gfx
