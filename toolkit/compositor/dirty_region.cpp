#include "toolkit/compositor/dirty_region.h"

#include <algorithm>

namespace vorn::toolkit {

bool Intersects(const gfx::RectF& a, const gfx::RectF& b) {
  return !a.IsEmpty() && !b.IsEmpty() && a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

gfx::RectF Intersection(const gfx::RectF& a, const gfx::RectF& b) {
  const gfx::RectF r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  return r.IsEmpty() ? gfx::RectF{} : r;
}

gfx::RectF Union(const gfx::RectF& a, const gfx::RectF& b) {
  if (a.IsEmpty()) return b.IsEmpty() ? gfx::RectF{} : b;
  if (b.IsEmpty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool DirtyRegion::Add(const gfx::RectF& rect, const gfx::RectF& screen) {
  gfx::RectF merged = Intersection(rect, screen);
  if (merged.IsEmpty()) return false;
  // Swallow every entry the growing rectangle meets, until it meets none: a single pass can
  // leave an earlier entry overlapping what the later ones added.
  size_t freeSlot = count_;
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t i = 0; i < count_; ++i) {
      if (!Intersects(rects_[i], merged)) continue;
      merged = Intersection(Union(merged, rects_[i]), screen);
      rects_[i] = {};
      freeSlot = std::min(freeSlot, i);
      grew = true;
    }
  }
  if (freeSlot == count_) {
    for (size_t i = 0; i < count_; ++i) {
      if (rects_[i].IsEmpty()) {
        freeSlot = i;
        break;
      }
    }
  }
  if (freeSlot < count_) {
    rects_[freeSlot] = merged;
  } else if (count_ < kCapacity) {
    rects_[count_++] = merged;
  } else {
    SetWhole(screen);
  }
  return true;
}

void DirtyRegion::SetWhole(const gfx::RectF& screen) {
  rects_[0] = screen;
  count_ = 1;
}

}  // namespace vorn::toolkit
