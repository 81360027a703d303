// Bitmap drawing of the canvas: a whole-pixel unscaled placement copies rows through the SSE2
// blend; anything else maps each device pixel back into the source and samples it.

#include "graphics/bitmap_sampler.h"
#include "graphics/canvas.h"
#include "graphics/scalar_math.h"

namespace vorn::gfx {

void Canvas::DrawBitmap(const Bitmap& bitmap, float x, float y, const Paint* paint) {
  DrawBitmapRect(bitmap, bitmap.Bounds(), {x, y, x + float(bitmap.width()), y + float(bitmap.height())}, paint);
}

void Canvas::DrawBitmapRect(const Bitmap& bitmap, const IRect& requested, const RectF& dest, const Paint* paint) {
  const IRect source = requested.Intersect(bitmap.Bounds());
  if (source.IsEmpty() || dest.IsEmpty() || requested.IsEmpty()) return;
  const Clip clip = CurrentClip();
  if (clip.bounds.IsEmpty()) return;
  const uint32_t alpha = paint != nullptr ? paint->alpha() : 255;
  if (alpha == 0) return;
  const ColorMatrix* filter = paint != nullptr && paint->colorFilter ? &*paint->colorFilter : nullptr;
  const bool antiAlias = paint != nullptr && paint->antiAlias;

  // Bitmap coordinates to user coordinates: the requested source rectangle onto dest. A part
  // of the request outside the bitmap keeps its share of dest, undrawn.
  const float kx = dest.width() / float(requested.width()), ky = dest.height() / float(requested.height());
  const Matrix placement{kx, 0, dest.x0 - float(requested.x0) * kx, 0, ky, dest.y0 - float(requested.y0) * ky};
  const Matrix toDevice = state_.matrix * placement;

  if (toDevice.IsTranslate()) {
    const int32_t dx = int32_t(math::Round(toDevice.tx)), dy = int32_t(math::Round(toDevice.ty));
    BitmapRows rows(bitmap, dx, dy);
    SpanPainter painter(*target_, clip, scratch_, rows, alpha, filter);
    const IRect area = IRect{source.x0 + dx, source.y0 + dy, source.x1 + dx, source.y1 + dy}.Intersect(clip.bounds);
    for (int32_t row = area.y0; row < area.y1; ++row) painter.Run(row, area.x0, area.width(), 255);
    return;
  }

  const auto deviceToBitmap = toDevice.Inverted();
  if (!deviceToBitmap) return;
  BitmapSampler sampler(bitmap, source, *deviceToBitmap);
  SpanPainter painter(*target_, clip, scratch_, sampler, alpha, filter);
  const RectF covered{float(source.x0), float(source.y0), float(source.x1), float(source.y1)};
  if (toDevice.KeepsRectangles()) {
    FillDeviceRect(toDevice.MapBounds(covered), antiAlias, painter);
    return;
  }
  const PointF corners[] = {toDevice.Map({covered.x0, covered.y0}), toDevice.Map({covered.x1, covered.y0}),
                            toDevice.Map({covered.x1, covered.y1}), toDevice.Map({covered.x0, covered.y1})};
  shape_.Clear();
  shape_.AddPolygon(corners);
  rasterizer_.Fill(shape_, clip.bounds, antiAlias, painter);
}

}  // namespace vorn::gfx
