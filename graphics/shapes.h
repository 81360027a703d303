// Shapes and strokes as Contours in user coordinates. Curved edges are flattened finely enough
// for the largest scale of the transform they will be drawn under (`scale`).
#pragma once

#include <span>

#include "graphics/contours.h"
#include "graphics/geometry.h"

namespace vorn::gfx::shapes {

void Rect(Contours& out, const RectF& r);
// Corner radii larger than half a side are reduced to it; a radius that is not positive makes
// a plain rectangle.
void RoundRect(Contours& out, const RectF& r, float rx, float ry, float scale);
// The outline of width `width` centred on the rectangle's edges, sharp corners.
void RectOutline(Contours& out, const RectF& r, float width);
void RoundRectOutline(Contours& out, const RectF& r, float rx, float ry, float width, float scale);
// A straight stroke of `width` from a to b; square ends reach width / 2 beyond the points,
// butt ends stop at them.
void Segment(Contours& out, PointF a, PointF b, float width, bool squareEnds);
// Connected segments with butt ends and round joins.
void Polyline(Contours& out, std::span<const PointF> points, float width, float scale);
void Circle(Contours& out, PointF centre, float radius, float scale);

}  // namespace vorn::gfx::shapes
