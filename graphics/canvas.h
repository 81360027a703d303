// A canvas draws into a bitmap through a transform and a clip, both saved and restored as a
// stack. Everything is blended source-over. Shapes are anti-aliased when the paint asks;
// without it a pixel is drawn when its centre is inside. Bitmaps placed unscaled at whole pixels
// are copied row by row; otherwise they are sampled bilinearly.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/contours.h"
#include "graphics/coverage_mask.h"
#include "graphics/geometry.h"
#include "graphics/matrix.h"
#include "graphics/paint.h"
#include "graphics/rasterizer.h"
#include "graphics/span_painter.h"

namespace vorn::gfx {

class Canvas {
 public:
  // The bitmap must outlive the canvas and stay where it is.
  explicit Canvas(Bitmap& target);
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  Bitmap& target() { return *target_; }

  // ---- State ----------------------------------------------------------------------------------
  // Saves the transform and the clip; returns the save count before the save.
  int Save();
  // Returns to the last saved state; does nothing when nothing is saved.
  void Restore();
  // 1 when nothing is saved.
  int SaveCount() const { return int(saved_.size()) + 1; }
  void RestoreToCount(int count);

  void Translate(float dx, float dy);
  void Scale(float sx, float sy);
  // Clockwise on the screen for positive degrees, about the point (px, py).
  void Rotate(float degrees, float px, float py);
  void Concat(const Matrix& m);
  void SetMatrix(const Matrix& m) { state_.matrix = m; }
  const Matrix& matrix() const { return state_.matrix; }

  // Intersects the clip with a rectangle; under a transform that keeps rectangles its edges go
  // to the nearest pixel edges, otherwise it clips as its polygon, without anti-aliasing.
  void ClipRect(const RectF& r);
  // Intersects the clip with a polygon (the points close by themselves).
  void ClipPolygon(std::span<const PointF> points, bool antiAlias);
  // The device pixels that can still be drawn.
  IRect ClipBounds() const { return state_.clip; }

  // ---- Drawing --------------------------------------------------------------------------------
  // Covers the whole clip.
  void DrawColor(Argb color);
  void DrawPaint(const Paint& paint);

  // A stroke width of 0 draws one pixel wide.
  void DrawRect(const RectF& r, const Paint& paint);
  void DrawRoundRect(const RectF& r, float rx, float ry, const Paint& paint);
  // Always stroked, with butt ends; a hairline (width 0) lights the pixels the line runs
  // through, from the first point's pixel to the last one's.
  void DrawLine(PointF a, PointF b, const Paint& paint);
  // Connected lines through the points, stroked like DrawLine, with round joins.
  void DrawPolyline(std::span<const PointF> points, const Paint& paint);

  // The paint, when given, adds its alpha, colour filter and anti-aliasing; without one the
  // bitmap is drawn as it is.
  void DrawBitmap(const Bitmap& bitmap, float x, float y, const Paint* paint = nullptr);
  // The `source` pixels of the bitmap, scaled into `dest`.
  void DrawBitmapRect(const Bitmap& bitmap, const IRect& requested, const RectF& dest, const Paint* paint = nullptr);

  // Text on the baseline at y, starting, centred or ending at x as the paint aligns it.
  void DrawText(std::u16string_view text, float x, float y, const Paint& paint);
  // 8-bit text, each byte one character.
  void DrawText(std::string_view text, float x, float y, const Paint& paint);

 private:
  struct State {
    Matrix matrix;
    IRect clip;
    size_t masks = 0;  // clip masks in force: the first `masks` of masks_
  };

  // The painter a paint asks for, with the gradient it may shade from.
  struct PaintSetup {
    std::optional<GradientShading> gradient;
    std::optional<SpanPainter> painter;
  };

  Clip CurrentClip() const;
  // False when the paint can draw nothing here (empty clip, invisible colour, singular transform).
  bool Prepare(const Paint& paint, PaintSetup& setup);
  const CoverageMask* ActiveMask() const { return state_.masks > 0 ? masks_[state_.masks - 1].get() : nullptr; }
  // Draws shape_ (device coordinates) with the paint's colour or shader and mask filter.
  void FillShape(const Paint& paint, bool antiAlias);
  // A device rectangle, for transforms that keep rectangles.
  void FillDeviceRect(const RectF& r, bool antiAlias, CoverageSink& sink) const;
  void StrokeHairline(std::span<const PointF> points, const Paint& paint);
  void DrawGlyphs(std::u16string_view text, float x, float y, const Paint& paint, CoverageSink& sink);

  Bitmap* target_;
  State state_;
  std::vector<State> saved_;
  std::vector<std::unique_ptr<CoverageMask>> masks_;

  // Working memory kept between draws.
  Rasterizer rasterizer_;
  Contours shape_;
  CoverageMask shapeMask_;
  CoverageMask filteredMask_;
  SpanScratch scratch_;
  std::u16string wideText_;
};

}  // namespace vorn::gfx
