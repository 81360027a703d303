// Text drawing of the canvas. Unrotated text uses the cached glyph images of the paint's size
// (or of the scaled size under a uniform scale), placed at whole pixels; under any other
// transform each glyph is rendered through it. Pen positions always follow the paint's own
// metrics, so drawn text matches measured text.

#include "graphics/canvas.h"
#include "graphics/scalar_math.h"
#include "graphics/text.h"
#include "graphics/typeface.h"

namespace vorn::gfx {
namespace {

// How far around a text's advance box its ink may reach, in text sizes, for the mask a blur
// works in.
constexpr float kInkReachAbove = 1.5f;
constexpr float kInkReach = 1.0f;

int32_t NearestPixel(float v) { return int32_t(math::Floor(v + 0.5f)); }

}  // namespace

void Canvas::DrawText(std::string_view text, float x, float y, const Paint& paint) {
  wideText_.clear();
  for (const char byte : text) wideText_.push_back(char16_t(uint8_t(byte)));
  DrawText(std::u16string_view(wideText_), x, y, paint);
}

void Canvas::DrawText(std::u16string_view text, float x, float y, const Paint& paint) {
  if (text.empty() || GlyphCacheFor(paint) == nullptr) return;
  const bool blurred = paint.maskFilter && paint.maskFilter->Margin() > 0;
  // Measured only when the placement or the blur's working area needs it: the text layout draws
  // one character a call.
  const float width = paint.textAlign != TextAlign::kLeft || blurred ? MeasureText(paint, text) : 0;
  if (paint.textAlign == TextAlign::kCenter) x -= width / 2;
  if (paint.textAlign == TextAlign::kRight) x -= width;
  PaintSetup setup;
  if (!Prepare(paint, setup)) return;
  if (!blurred) {
    DrawGlyphs(text, x, y, paint, *setup.painter);
    return;
  }
  const float size = paint.textSize;
  const RectF box{x - size * kInkReach, y - size * kInkReachAbove, x + width + size * kInkReach, y + size * kInkReach};
  const IRect area = RoundOut(state_.matrix.MapBounds(box)).Intersect(state_.clip.Outset(paint.maskFilter->Margin()));
  if (area.IsEmpty()) return;
  shapeMask_.Reset(area);
  MaskWriter writer(shapeMask_);
  DrawGlyphs(text, x, y, paint, writer);
  paint.maskFilter->Apply(shapeMask_, filteredMask_);
  setup.painter->PaintMask(filteredMask_);
}

void Canvas::DrawGlyphs(std::u16string_view text, float x, float y, const Paint& paint, CoverageSink& sink) {
  const Matrix& m = state_.matrix;
  GlyphCache* metrics = GlyphCacheFor(paint);
  GlyphCache* images = metrics;
  bool transformed = false;
  if (!m.IsTranslate()) {
    if (m.kx == 0 && m.ky == 0 && m.sx == m.sy && m.sx > 0) {
      images = paint.typeface->CacheFor(paint.textSize * m.sx);
    } else {
      transformed = true;
    }
  }
  if (metrics == nullptr || images == nullptr) return;
  int32_t pen = 0, previousRsb = 0;
  ForEachCodePoint(text, [&](char32_t c) {
    const GlyphMetrics glyph = metrics->Metrics(c);
    pen += KerningShift(glyph, previousRsb);
    const PointF origin = m.Map({x + float(pen) / float(kFixedOne), y});
    const GlyphImage* image;
    int32_t gx, gy;
    if (transformed) {
      image = metrics->RenderTransformed(c, m, origin);
      gx = int32_t(math::Floor(origin.x));
      gy = int32_t(math::Floor(origin.y));
    } else {
      image = images->Image(c);
      gx = NearestPixel(origin.x);
      gy = NearestPixel(origin.y);
    }
    if (image != nullptr) {
      for (int32_t row = 0; row < image->height; ++row) {
        sink.Row(gy - image->top + row, gx + image->left, image->width,
                 image->coverage + ptrdiff_t(row) * image->width);
      }
    }
    pen += glyph.advance;
    previousRsb = glyph.rsbDelta;
  });
}

}  // namespace vorn::gfx
