#include "graphics/contours.h"

#include <algorithm>

namespace vorn::gfx {
namespace {

double SignedArea(std::span<const PointF> points) {
  double area = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const PointF& a = points[i];
    const PointF& b = points[(i + 1) % points.size()];
    area += double(a.x) * b.y - double(b.x) * a.y;
  }
  return area / 2;
}

}  // namespace

void Contours::Begin() {
  if (points_.size() > OpenStart()) ends_.push_back(points_.size());
}

void Contours::AddPolygon(std::span<const PointF> points) {
  Begin();
  points_.insert(points_.end(), points.begin(), points.end());
  Begin();
}

void Contours::AddOriented(std::span<const PointF> points, bool reversed) {
  const bool clockwise = SignedArea(points) >= 0;
  Begin();
  if (clockwise != reversed) {
    points_.insert(points_.end(), points.begin(), points.end());
  } else {
    points_.insert(points_.end(), points.rbegin(), points.rend());
  }
  Begin();
}

void Contours::Clear() {
  points_.clear();
  ends_.clear();
}

void Contours::Transform(const Matrix& m) {
  for (PointF& p : points_) p = m.Map(p);
}

std::span<const PointF> Contours::Contour(size_t i) const {
  const size_t start = i == 0 ? 0 : ends_[i - 1];
  const size_t end = i < ends_.size() ? ends_[i] : points_.size();
  return std::span<const PointF>(points_).subspan(start, end - start);
}

RectF Contours::Bounds() const {
  if (points_.empty()) return {};
  RectF r{points_[0].x, points_[0].y, points_[0].x, points_[0].y};
  for (const PointF& p : points_) {
    r.x0 = std::min(r.x0, p.x);
    r.y0 = std::min(r.y0, p.y);
    r.x1 = std::max(r.x1, p.x);
    r.y1 = std::max(r.y1, p.y);
  }
  return r;
}

}  // namespace vorn::gfx
