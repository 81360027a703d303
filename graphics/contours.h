// Closed polygons in one coordinate space: what shapes, strokes and polygon clips become before
// they are scanned. The inside is where the winding number is not zero, so a ring is an outer
// contour with an inner one of the opposite direction, and overlapping contours of one direction
// unite.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/geometry.h"
#include "graphics/matrix.h"

namespace vorn::gfx {

class Contours {
 public:
  // Starts a new contour; the previous one closes by itself.
  void Begin();
  void Add(PointF p) { points_.push_back(p); }
  void AddPolygon(std::span<const PointF> points);
  // A contour whose points turn clockwise on screen (positive signed area with y down); a
  // counter-clockwise one when `reversed`.
  void AddOriented(std::span<const PointF> points, bool reversed = false);

  void Clear();
  void Transform(const Matrix& m);
  bool empty() const { return points_.empty(); }

  size_t ContourCount() const { return ends_.size() + (points_.size() > OpenStart() ? 1 : 0); }
  // Points of contour i.
  std::span<const PointF> Contour(size_t i) const;
  // Bounds of all points; empty when there are none.
  RectF Bounds() const;

 private:
  size_t OpenStart() const { return ends_.empty() ? 0 : ends_.back(); }

  std::vector<PointF> points_;
  std::vector<size_t> ends_;  // one past the last point of each closed contour
};

}  // namespace vorn::gfx
