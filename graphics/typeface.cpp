#include "graphics/typeface.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include "graphics/font_library.h"
#include "graphics/scalar_math.h"
#include "platform/libguard/library_guard.h"

namespace vorn::gfx {

Result<std::unique_ptr<Typeface>> Typeface::FromMemory(Bytes file, uint32_t faceIndex) {
  if (file.empty()) return Fail(status::kInvalidParameter);
  FT_Library library = TRY(font_library::Acquire());
  FT_Face face = nullptr;
  FT_Error error;
  {
    LibraryGuard guard;
    error = FT_New_Memory_Face(library, file.data(), FT_Long(file.size()), FT_Long(faceIndex), &face);
  }
  if (error != 0 || face == nullptr) {
    font_library::Release();
    return Fail(status::kUnsupported);
  }
  if ((face->face_flags & FT_FACE_FLAG_SCALABLE) == 0) {
    {
      LibraryGuard guard;
      FT_Done_Face(face);
    }
    font_library::Release();
    return Fail(status::kUnsupported);
  }
  return std::unique_ptr<Typeface>(new Typeface(face));
}

Typeface::~Typeface() {
  caches_.clear();  // their sizes belong to the face
  {
    LibraryGuard guard;
    FT_Done_Face(face_);
  }
  font_library::Release();
}

GlyphCache* Typeface::CacheFor(float textSize) const {
  if (!(textSize >= kMinTextSize && textSize <= kMaxTextSize)) return nullptr;
  const int32_t size26_6 = int32_t(math::Round(textSize * 64));
  ++clock_;
  for (size_t i = 0; i < caches_.size(); ++i) {
    if (caches_[i]->size26_6() == size26_6) {
      lastUse_[i] = clock_;
      return caches_[i].get();
    }
  }
  if (caches_.size() >= kMaxCaches) {
    const size_t oldest = size_t(std::min_element(lastUse_.begin(), lastUse_.end()) - lastUse_.begin());
    if (!caches_[oldest]->Resize(size26_6)) return nullptr;
    lastUse_[oldest] = clock_;
    return caches_[oldest].get();
  }
  FT_Size size = nullptr;
  {
    LibraryGuard guard;
    if (FT_New_Size(face_, &size) != 0) return nullptr;
  }
  auto cache = std::make_unique<GlyphCache>(*this, size, size26_6);
  if (!cache->Resize(size26_6)) return nullptr;
  caches_.push_back(std::move(cache));
  lastUse_.push_back(clock_);
  return caches_.back().get();
}

}  // namespace vorn::gfx
