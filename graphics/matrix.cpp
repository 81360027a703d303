/*
 * Builds, combines and inverts affine transforms and bounds the rectangles they map. Rotate takes
 * its sine and cosine from a helper that is exact at quarter turns, which lets the comparisons
 * with zero in KeepsRectangles succeed for its results.
 */
#include "graphics/matrix.h"

#include <algorithm>
#include <cmath>

#include "graphics/scalar_math.h"

namespace vorn::gfx {
namespace {

// sin and cos with the quarter turns exact, so that a view turned by 90 degrees maps pixel
// centres onto pixel centres.
void SinCos(float degrees, float& sine, float& cosine) {
  // Brings the angle into one turn: -90 becomes 270, so quarters is 3, the sine -1 and the cosine
  // kSin[0] = 0.
  const double turns = double(degrees) - 360.0 * math::Floor(double(degrees) / 360.0);
  const double quarters = turns / 90.0;
  if (quarters == math::Floor(quarters)) {
    static constexpr float kSin[] = {0, 1, 0, -1};
    const int q = (int(quarters) % 4 + 4) % 4;
    sine = kSin[q];
    cosine = kSin[(q + 1) % 4];
    return;
  }
  double s, c;
  math::SinCos(turns * math::kPi / 180.0, s, c);
  sine = float(s);
  cosine = float(c);
}

}  // namespace

Matrix Matrix::Rotate(float degrees, float px, float py) {
  float s, c;
  SinCos(degrees, s, c);
  // Translate(p) x R x Translate(-p)
  return {c, -s, px - c * px + s * py, s, c, py - s * px - c * py};
}

Matrix Matrix::operator*(const Matrix& inner) const {
  return {sx * inner.sx + kx * inner.ky, sx * inner.kx + kx * inner.sy, sx * inner.tx + kx * inner.ty + tx,
          ky * inner.sx + sy * inner.ky, ky * inner.kx + sy * inner.sy, ky * inner.tx + sy * inner.ty + ty};
}

RectF Matrix::MapBounds(const RectF& r) const {
  const PointF corners[] = {Map({r.x0, r.y0}), Map({r.x1, r.y0}), Map({r.x1, r.y1}), Map({r.x0, r.y1})};
  RectF out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const PointF& p : corners) {
    out.x0 = std::min(out.x0, p.x);
    out.y0 = std::min(out.y0, p.y);
    out.x1 = std::max(out.x1, p.x);
    out.y1 = std::max(out.y1, p.y);
  }
  return out;
}

std::optional<Matrix> Matrix::Inverted() const {
  const double det = double(sx) * sy - double(kx) * ky;
  // Zero means the plane is flattened to a line or point; infinite or NaN elements are turned away
  // here too.
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  const double inv = 1.0 / det;
  Matrix m;
  m.sx = float(sy * inv);
  m.kx = float(-kx * inv);
  m.ky = float(-ky * inv);
  m.sy = float(sx * inv);
  // The translation undone in the inverted axes: scale 2 with tx = 10 gives (0 - 2 * 10) / 4 = -5.
  m.tx = float((double(kx) * ty - double(sy) * tx) * inv);
  m.ty = float((double(ky) * tx - double(sx) * ty) * inv);
  return m;
}

// Compares the lengths of the two mapped unit axes: Scale(2, 3) gives 3.
float Matrix::MaxScale() const {
  const float a = math::Hypot(sx, ky);
  const float b = math::Hypot(kx, sy);
  return std::max(a, b);
}

}  // namespace vorn::gfx
