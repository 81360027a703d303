// The affine transform of a canvas: device = M x user, with
//   x' = sx * x + kx * y + tx
//   y' = ky * x + sy * y + ty
// y grows downwards, so a positive rotation turns clockwise on the screen.
#pragma once

#include <optional>

#include "graphics/geometry.h"

namespace vorn::gfx {

class Matrix {
 public:
  float sx = 1, kx = 0, tx = 0;
  float ky = 0, sy = 1, ty = 0;

  static Matrix Translate(float dx, float dy) { return {1, 0, dx, 0, 1, dy}; }
  static Matrix Scale(float x, float y) { return {x, 0, 0, 0, y, 0}; }
  // Rotation by `degrees` about (px, py). Multiples of 90 degrees are exact.
  static Matrix Rotate(float degrees, float px, float py);

  // The transform that applies `inner` first, then this one.
  Matrix operator*(const Matrix& inner) const;

  PointF Map(PointF p) const { return {sx * p.x + kx * p.y + tx, ky * p.x + sy * p.y + ty}; }
  // The bounds of the mapped rectangle.
  RectF MapBounds(const RectF& r) const;
  std::optional<Matrix> Inverted() const;

  bool IsTranslate() const { return sx == 1 && sy == 1 && kx == 0 && ky == 0; }
  // Rectangles stay axis-aligned rectangles: scale, translation and quarter turns.
  bool KeepsRectangles() const { return (kx == 0 && ky == 0) || (sx == 0 && sy == 0); }
  // The largest factor by which the transform stretches a length.
  float MaxScale() const;
};

}  // namespace vorn::gfx
