// The compositor's list of screen areas to draw again and send to the screen: at most 40
// rectangles, kept pairwise disjoint so that no pixel is blended twice in one pass. A rectangle
// that touches others swallows them (their entries become empty and stay in place); when the list
// is full it becomes the whole screen.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "graphics/geometry.h"

namespace vorn::toolkit {

class DirtyRegion {
 public:
  static constexpr size_t kCapacity = 40;

  // Adds the rectangle, clipped to the screen; false when it lies off the screen.
  bool Add(const gfx::RectF& rect, const gfx::RectF& screen);
  void Clear() { count_ = 0; }
  size_t Count() const { return count_; }
  // The entries in use, empty ones included.
  std::span<gfx::RectF> Rects() { return {rects_.data(), count_}; }
  std::span<const gfx::RectF> Rects() const { return {rects_.data(), count_}; }
  // One entry, the whole screen.
  void SetWhole(const gfx::RectF& screen);

 private:
  std::array<gfx::RectF, kCapacity> rects_{};
  size_t count_ = 0;
};

// Rectangle arithmetic of the compositor (exclusive right and bottom edges).
bool Intersects(const gfx::RectF& a, const gfx::RectF& b);
gfx::RectF Intersection(const gfx::RectF& a, const gfx::RectF& b);
gfx::RectF Union(const gfx::RectF& a, const gfx::RectF& b);

}  // namespace vorn::toolkit
