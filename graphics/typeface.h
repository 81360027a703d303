// A typeface: one face of a TrueType or OpenType font file held in memory, and its glyph caches
// by text size. The file's bytes are not copied: whoever makes the typeface keeps them alive
// for as long as it lives.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/glyph_cache.h"
#include "platform/base/bytes.h"
#include "platform/base/result.h"

struct FT_FaceRec_;

namespace vorn::gfx {

class Typeface {
 public:
  // Text sizes outside this range draw nothing.
  static constexpr float kMinTextSize = 1;
  static constexpr float kMaxTextSize = 512;

  static Result<std::unique_ptr<Typeface>> FromMemory(Bytes file, uint32_t faceIndex = 0);
  ~Typeface();
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  // The cache for a text size, made on first use; null for a size out of range or when FreeType
  // fails. A cache object stays valid for the typeface's life.
  GlyphCache* CacheFor(float textSize) const;

  FT_FaceRec_* face() const { return face_; }

 private:
  // Distinct sizes kept; beyond them the least recently used cache is emptied and set to the
  // new size.
  static constexpr size_t kMaxCaches = 24;

  explicit Typeface(FT_FaceRec_* face) : face_(face) {}

  FT_FaceRec_* face_;
  mutable std::vector<std::unique_ptr<GlyphCache>> caches_;
  mutable std::vector<uint64_t> lastUse_;
  mutable uint64_t clock_ = 0;
};

}  // namespace vorn::gfx
