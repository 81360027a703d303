/*
 * Turns drawing calls into runs of coverage for a SpanPainter. A shape is built in shape_, brought
 * to device space and given to FillShape, which rasterizes it straight into the painter or, for a
 * mask filter with a margin, into shapeMask_ to be blurred first. Prepare sets up the painter and
 * ends the draw when nothing could show. Clipping shares shape_ and rasterizer_ with drawing; it
 * keeps a rectangle in state_ and masks in masks_, of which state_.masks counts those in force.
 */
#include "graphics/canvas.h"

#include <algorithm>

#include "graphics/blend.h"
#include "graphics/shapes.h"

namespace vorn::gfx {
namespace {

// NOLINTNEXTLINE(bugprone-incorrect-roundings): clamped to 0 to 1 first
uint8_t CoverageByte(float share) { return uint8_t(std::clamp(share, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

Canvas::Canvas(Bitmap& target) : target_(&target) { state_.clip = target.Bounds(); }

// ---- State ------------------------------------------------------------------------------------

int Canvas::Save() {
  // Taken before the push, so handing the result to RestoreToCount undoes this save and any nested
  // in it.
  const int before = SaveCount();
  saved_.push_back(state_);
  return before;
}

void Canvas::Restore() {
  if (saved_.empty()) return;
  state_ = saved_.back();
  saved_.pop_back();
  // A saved state holds only a count of masks, so going back to it frees the masks added since.
  masks_.resize(state_.masks);
}

// The count is held to at least 1 because SaveCount never falls below that and Restore does
// nothing on an empty stack; a count of 0 would otherwise loop forever.
void Canvas::RestoreToCount(int count) {
  while (SaveCount() > std::max(count, 1)) Restore();
}

void Canvas::Translate(float dx, float dy) { Concat(Matrix::Translate(dx, dy)); }
void Canvas::Scale(float sx, float sy) { Concat(Matrix::Scale(sx, sy)); }
void Canvas::Rotate(float degrees, float px, float py) { Concat(Matrix::Rotate(degrees, px, py)); }
// m goes on the right of the product, so the order of transform calls matters.
void Canvas::Concat(const Matrix& m) { state_.matrix = state_.matrix * m; }

void Canvas::ClipRect(const RectF& r) {
  if (state_.matrix.KeepsRectangles()) {
    // Only the rectangle shrinks; a mask already in force keeps applying within it.
    state_.clip = state_.clip.Intersect(RoundToPixels(state_.matrix.MapBounds(r)));
    return;
  }
  // The corners run round the rectangle in order, so the polygon does not cross itself.
  const PointF corners[] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
  ClipPolygon(corners, false);
}

// Overwrites shape_, so it must not be called between building a shape and filling it.
void Canvas::ClipPolygon(std::span<const PointF> points, bool antiAlias) {
  shape_.Clear();
  shape_.AddPolygon(points);
  shape_.Transform(state_.matrix);
  const IRect area = RoundOut(shape_.Bounds()).Intersect(state_.clip);
  if (area.IsEmpty() || points.size() < 3) {
    state_.clip = {};
    return;
  }
  auto mask = std::make_unique<CoverageMask>(area);
  MaskWriter writer(*mask);
  rasterizer_.Fill(shape_, area, antiAlias, writer);
  // The mask in force is multiplied into the new one, so the new mask alone carries the whole
  // clip. This has to come before the replacement below, which frees the mask that outer points
  // to.
  if (const CoverageMask* outer = ActiveMask()) {
    for (int32_t y = area.y0; y < area.y1; ++y) {
      uint8_t* row = mask->Row(y);
      for (int32_t x = area.x0; x < area.x1; ++x) row[x - area.x0] = blend::Coverage(row[x - area.x0], outer->At(x, y));
    }
  }
  // A mask made at this save level replaces the one before it; one from an outer level stays
  // for when this level is restored.
  const size_t levelStart = saved_.empty() ? 0 : saved_.back().masks;
  masks_.resize(state_.masks);
  // If the save recorded 1 mask and 1 is in force, the new one is pushed and the count becomes 2.
  // A second polygon at the same level finds 2 > 1 and replaces it, so a level adds at most one
  // mask.
  if (state_.masks > levelStart) {
    masks_.back() = std::move(mask);
  } else {
    masks_.push_back(std::move(mask));
    state_.masks = masks_.size();
  }
  state_.clip = area;
}

Clip Canvas::CurrentClip() const { return {state_.clip.Intersect(target_->Bounds()), ActiveMask()}; }

bool Canvas::Prepare(const Paint& paint, PaintSetup& setup) {
  const Clip clip = CurrentClip();
  if (clip.bounds.IsEmpty()) return false;
  const ColorMatrix* filter = paint.colorFilter ? &*paint.colorFilter : nullptr;
  if (paint.shader) {
    const auto inverse = state_.matrix.Inverted();
    if (!inverse || paint.alpha() == 0) return false;
    // The gradient is shaded from device pixels, hence the inverse matrix, and it must exist
    // before the painter that is built on it.
    setup.gradient.emplace(*paint.shader, *inverse);
    setup.painter.emplace(*target_, clip, scratch_, *setup.gradient, paint.alpha(), filter);
    return true;
  }
  // The filter runs once here on the unpremultiplied colour; with a shader it goes to the painter
  // instead.
  const Argb color = Premultiply(filter != nullptr ? filter->Apply(paint.color) : paint.color);
  // A premultiplied 0 adds nothing and keeps all of the destination under source-over, so the draw
  // can stop.
  if (color == 0) return false;
  setup.painter.emplace(*target_, clip, scratch_, color);
  return true;
}

// ---- Shapes -----------------------------------------------------------------------------------

void Canvas::FillShape(const Paint& paint, bool antiAlias) {
  PaintSetup setup;
  if (!Prepare(paint, setup)) return;
  if (paint.maskFilter && paint.maskFilter->Margin() > 0) {
    // The clip is widened by the margin because a shape lying just outside it can still blur into
    // it.
    const IRect area = RoundOut(shape_.Bounds()).Intersect(state_.clip.Outset(paint.maskFilter->Margin()));
    if (area.IsEmpty()) return;
    shapeMask_.Reset(area);
    MaskWriter writer(shapeMask_);
    rasterizer_.Fill(shape_, area, antiAlias, writer);
    paint.maskFilter->Apply(shapeMask_, filteredMask_);
    setup.painter->PaintMask(filteredMask_);
    return;
  }
  rasterizer_.Fill(shape_, state_.clip, antiAlias, *setup.painter);
}

void Canvas::FillDeviceRect(const RectF& r, bool antiAlias, CoverageSink& sink) const {
  if (!antiAlias) {
    const IRect pixels = RoundToPixels(r).Intersect(state_.clip);
    for (int32_t y = pixels.y0; y < pixels.y1; ++y) sink.Run(y, pixels.x0, pixels.width(), 255);
    return;
  }
  const IRect outer = RoundOut(r).Intersect(state_.clip);
  if (outer.IsEmpty()) return;
  // Columns come from the unclipped rectangle so that partial coverage stays at its true edges;
  // runs may therefore reach outside the clip. Rows are clipped already.
  const IRect whole = RoundOut(r);
  const int32_t first = whole.x0, last = whole.x1 - 1;
  for (int32_t y = outer.y0; y < outer.y1; ++y) {
    // The share of this row's height inside r: a top edge at 2.25 gives row 2 a share of 0.75.
    const float rows = std::min(float(y + 1), r.y1) - std::max(float(y), r.y0);
    // Both edges fall in one pixel column, so its coverage is the rectangle's width times the row
    // share.
    if (first == last) {
      sink.Run(y, first, 1, CoverageByte((r.x1 - r.x0) * rows));
      continue;
    }
    // For x from 1.25 to 3.5 on a full row, pixel 1 gets 191, pixel 2 gets 255 and pixel 3 gets
    // 128.
    sink.Run(y, first, 1, CoverageByte((float(first + 1) - r.x0) * rows));
    if (last - first > 1) sink.Run(y, first + 1, last - first - 1, CoverageByte(rows));
    sink.Run(y, last, 1, CoverageByte((r.x1 - float(last)) * rows));
  }
}

void Canvas::DrawColor(Argb color) {
  Paint paint;
  paint.color = color;
  DrawPaint(paint);
}

void Canvas::DrawPaint(const Paint& paint) {
  PaintSetup setup;
  if (!Prepare(paint, setup)) return;
  const IRect& clip = state_.clip;
  for (int32_t y = clip.y0; y < clip.y1; ++y) setup.painter->Run(y, clip.x0, clip.width(), 255);
}

void Canvas::DrawRect(const RectF& r, const Paint& paint) {
  if (r.IsEmpty()) return;
  shape_.Clear();
  if (paint.style == PaintStyle::kFill) {
    // A mask filter needs the outline in shape_ to blur, so it cannot take this direct path.
    if (state_.matrix.KeepsRectangles() && !paint.maskFilter) {
      PaintSetup setup;
      if (Prepare(paint, setup)) FillDeviceRect(state_.matrix.MapBounds(r), paint.antiAlias, *setup.painter);
      return;
    }
    shapes::Rect(shape_, r);
  } else {
    shapes::RectOutline(shape_, r, paint.strokeWidth > 0 ? paint.strokeWidth : 1);
  }
  shape_.Transform(state_.matrix);
  FillShape(paint, paint.antiAlias);
}

void Canvas::DrawRoundRect(const RectF& r, float rx, float ry, const Paint& paint) {
  if (rx <= 0 || ry <= 0) return DrawRect(r, paint);
  if (r.IsEmpty()) return;
  shape_.Clear();
  // The outline is built before the transform, so the matrix's scale is passed along with it.
  const float scale = state_.matrix.MaxScale();
  if (paint.style == PaintStyle::kFill) {
    shapes::RoundRect(shape_, r, rx, ry, scale);
  } else {
    shapes::RoundRectOutline(shape_, r, rx, ry, paint.strokeWidth > 0 ? paint.strokeWidth : 1, scale);
  }
  shape_.Transform(state_.matrix);
  FillShape(paint, paint.antiAlias);
}

void Canvas::DrawLine(PointF a, PointF b, const Paint& paint) {
  const PointF points[] = {a, b};
  DrawPolyline(points, paint);
}

void Canvas::DrawPolyline(std::span<const PointF> points, const Paint& paint) {
  if (points.size() < 2) return;
  if (paint.strokeWidth <= 0) return StrokeHairline(points, paint);
  shape_.Clear();
  if (points.size() == 2) {
    shapes::Segment(shape_, points[0], points[1], paint.strokeWidth, false);
  } else {
    shapes::Polyline(shape_, points, paint.strokeWidth, state_.matrix.MaxScale());
  }
  shape_.Transform(state_.matrix);
  FillShape(paint, paint.antiAlias);
}

// A hairline is one device pixel wide whatever the transform: a unit-wide stroke through the
// centres of the pixels the end points fall in, reaching half a pixel past them.
void Canvas::StrokeHairline(std::span<const PointF> points, const Paint& paint) {
  shape_.Clear();
  auto centre = [this](PointF p) {
    const PointF d = state_.matrix.Map(p);
    // Device position 3 becomes 3.5, the middle of pixel 3.
    return PointF{d.x + 0.5f, d.y + 0.5f};
  };
  for (size_t i = 0; i + 1 < points.size(); ++i)
    shapes::Segment(shape_, centre(points[i]), centre(points[i + 1]), 1, true);
  // The segments are in device space already, so shape_ is not transformed again here.
  FillShape(paint, paint.antiAlias);
}

}  // namespace vorn::gfx
