// Points and rectangles of the raster layer. Drawing coordinates are floats, as the toolkit
// exchanges them; IRect is a rectangle of whole device pixels. Right and bottom edges are
// exclusive in both.
#pragma once

#include <algorithm>

#include <cstdint>

#include "graphics/scalar_math.h"

namespace vorn::gfx {

struct PointF {
  float x = 0;
  float y = 0;
};

struct RectF {
  float x0 = 0;
  float y0 = 0;
  float x1 = 0;
  float y1 = 0;

  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool IsEmpty() const { return !(x1 > x0 && y1 > y0); }
};

struct IRect {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;

  int32_t width() const { return x1 - x0; }
  int32_t height() const { return y1 - y0; }
  bool IsEmpty() const { return x1 <= x0 || y1 <= y0; }
  bool Contains(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }

  IRect Intersect(const IRect& o) const {
    IRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return r.IsEmpty() ? IRect{} : r;
  }
  IRect Outset(int32_t by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
  bool operator==(const IRect&) const = default;
};

// Float coordinates are held within this range when they become whole pixels, so that integer
// arithmetic on the result cannot overflow.
inline constexpr float kPixelLimit = 1 << 24;

// The smallest pixel rectangle that holds the float rectangle.
inline IRect RoundOut(const RectF& r) {
  auto lo = [](float v) { return int32_t(math::Floor(std::clamp(v, -kPixelLimit, kPixelLimit))); };
  auto hi = [](float v) { return int32_t(math::Ceil(std::clamp(v, -kPixelLimit, kPixelLimit))); };
  return {lo(r.x0), lo(r.y0), hi(r.x1), hi(r.y1)};
}

// Pixel edges at the nearest whole numbers: the pixels whose centres lie inside the rectangle.
inline IRect RoundToPixels(const RectF& r) {
  auto edge = [](float v) { return int32_t(math::Floor(std::clamp(v, -kPixelLimit, kPixelLimit) + 0.5f)); };
  return {edge(r.x0), edge(r.y0), edge(r.x1), edge(r.y1)};
}

}  // namespace vorn::gfx
