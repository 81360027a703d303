#include "graphics/shapes.h"

#include <algorithm>
#include <vector>

#include "graphics/scalar_math.h"

namespace vorn::gfx::shapes {
namespace {

// Largest distance, in device pixels, between a flattened arc and the true curve.
constexpr float kFlatness = 0.05f;
constexpr int kMaxStepsPerQuarter = 64;

int StepsPerQuarter(float radius, float scale) {
  const float r = radius * std::max(scale, 0.0f);
  if (r <= kFlatness) return 1;
  // The angle whose chord strays kFlatness from the arc: 1 - cos(step / 2) = kFlatness / r,
  // taken with cos x ~ 1 - x^2 / 2, which errs on the side of more steps.
  const float step = 2.0f * math::Sqrt(2.0f * kFlatness / r);
  return std::clamp(int(math::Ceil(float(math::kPi / 2) / step)), 1, kMaxStepsPerQuarter);
}

// Appends a quarter arc of the ellipse (centre, rx, ry) from angle `start` (in quarter turns,
// clockwise on screen from the +x axis) to start + 1, without its first point.
void QuarterArc(std::vector<PointF>& points, PointF centre, float rx, float ry, int start, int steps) {
  for (int i = 1; i <= steps; ++i) {
    double sine, cosine;
    math::SinCos((double(start) + double(i) / double(steps)) * (math::kPi / 2), sine, cosine);
    points.push_back({centre.x + rx * float(cosine), centre.y + ry * float(sine)});
  }
}

std::vector<PointF> RoundRectPoints(const RectF& r, float rx, float ry, float scale) {
  rx = std::min(rx, r.width() / 2);
  ry = std::min(ry, r.height() / 2);
  const int steps = StepsPerQuarter(std::max(rx, ry), scale);
  std::vector<PointF> points;
  points.reserve(size_t(steps) * 4 + 4);
  // From the top edge clockwise: top-right, bottom-right, bottom-left, top-left corners.
  points.push_back({r.x1 - rx, r.y0});
  QuarterArc(points, {r.x1 - rx, r.y0 + ry}, rx, ry, -1, steps);
  points.push_back({r.x1, r.y1 - ry});
  QuarterArc(points, {r.x1 - rx, r.y1 - ry}, rx, ry, 0, steps);
  points.push_back({r.x0 + rx, r.y1});
  QuarterArc(points, {r.x0 + rx, r.y1 - ry}, rx, ry, 1, steps);
  points.push_back({r.x0, r.y0 + ry});
  QuarterArc(points, {r.x0 + rx, r.y0 + ry}, rx, ry, 2, steps);
  return points;
}

RectF Inset(const RectF& r, float by) { return {r.x0 + by, r.y0 + by, r.x1 - by, r.y1 - by}; }

}  // namespace

void Rect(Contours& out, const RectF& r) {
  const PointF points[] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
  out.AddOriented(points);
}

void RoundRect(Contours& out, const RectF& r, float rx, float ry, float scale) {
  if (r.IsEmpty()) return;
  if (rx <= 0 || ry <= 0) return Rect(out, r);
  const auto points = RoundRectPoints(r, rx, ry, scale);
  out.AddOriented(points);
}

void RectOutline(Contours& out, const RectF& r, float width) {
  const float half = width / 2;
  Rect(out, Inset(r, -half));
  const RectF inner = Inset(r, half);
  if (inner.IsEmpty()) return;
  const PointF points[] = {{inner.x0, inner.y0}, {inner.x1, inner.y0}, {inner.x1, inner.y1}, {inner.x0, inner.y1}};
  out.AddOriented(points, /*reversed=*/true);
}

void RoundRectOutline(Contours& out, const RectF& r, float rx, float ry, float width, float scale) {
  if (rx <= 0 || ry <= 0) return RectOutline(out, r, width);
  const float half = width / 2;
  RoundRect(out, Inset(r, -half), rx + half, ry + half, scale);
  const RectF inner = Inset(r, half);
  if (inner.IsEmpty()) return;
  if (rx - half <= 0 || ry - half <= 0) {
    const PointF points[] = {{inner.x0, inner.y0}, {inner.x1, inner.y0}, {inner.x1, inner.y1}, {inner.x0, inner.y1}};
    out.AddOriented(points, /*reversed=*/true);
    return;
  }
  const auto points = RoundRectPoints(inner, rx - half, ry - half, scale);
  out.AddOriented(points, /*reversed=*/true);
}

void Segment(Contours& out, PointF a, PointF b, float width, bool squareEnds) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float length = math::Hypot(dx, dy);
  if (!(length > 0) || !(width > 0)) return;
  const float ux = dx / length, uy = dy / length;
  const float half = width / 2;
  if (squareEnds) {
    a = {a.x - ux * half, a.y - uy * half};
    b = {b.x + ux * half, b.y + uy * half};
  }
  const float nx = -uy * half, ny = ux * half;
  const PointF points[] = {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
  out.AddOriented(points);
}

void Polyline(Contours& out, std::span<const PointF> points, float width, float scale) {
  for (size_t i = 0; i + 1 < points.size(); ++i) Segment(out, points[i], points[i + 1], width, false);
  for (size_t i = 1; i + 1 < points.size(); ++i) Circle(out, points[i], width / 2, scale);
}

void Circle(Contours& out, PointF centre, float radius, float scale) {
  if (!(radius > 0)) return;
  const int steps = StepsPerQuarter(radius, scale);
  std::vector<PointF> points;
  points.reserve(size_t(steps) * 4);
  for (int quarter = 0; quarter < 4; ++quarter) QuarterArc(points, centre, radius, radius, quarter, steps);
  out.AddOriented(points);
}

}  // namespace vorn::gfx::shapes
