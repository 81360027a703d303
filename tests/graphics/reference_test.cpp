// Whole scenes against reference images, compared with a small tolerance: the drawings the
// toolkit's widgets are made of. Run with VORN_UPDATE_REFERENCES=1 to write new references.
#include <gtest/gtest.h>

#include "graphics/canvas.h"
#include "tests/graphics/raster_fixtures.h"

namespace vorn::gfx {
namespace {

constexpr int kTolerance = 3;
// Glyph shapes may move by a grey level or two between FreeType builds.
constexpr int kTextTolerance = 24;

Bitmap Screen(int w, int h, Argb ground) {
  Bitmap b = std::move(Bitmap::Create(w, h).value());
  b.Erase(Premultiply(ground));
  return b;
}

TEST(ReferenceTest, RoundedBoxWithShadowOutlineAndFill) {
  Bitmap screen = Screen(120, 64, 0xFF3060A0);
  Canvas canvas(screen);
  const float shadow = 6, radius = 8;
  const RectF box{shadow, shadow, 120 - shadow, 64 - shadow};
  Paint paint;
  paint.antiAlias = true;
  paint.color = 0xA0000000;
  paint.maskFilter.emplace(shadow - 2, BlurStyle::kOuter);
  canvas.DrawRoundRect(box, radius, radius, paint);
  paint.maskFilter.reset();
  paint.style = PaintStyle::kStroke;
  paint.strokeWidth = 1;
  paint.color = 0xFF8090A0;
  canvas.DrawRoundRect(box, radius, radius, paint);
  paint.style = PaintStyle::kFill;
  paint.color = 0xF0F0F4F8;
  canvas.DrawRoundRect(box, radius, radius, paint);
  testing::ExpectMatchesReference(screen, "rounded_box", kTolerance);
}

TEST(ReferenceTest, FadingBarsAndHairlines) {
  // Bars fading to the left, to the right and to both ends, as separators draw them, and a
  // hairline under each.
  Bitmap screen = Screen(200, 36, 0xFF202020);
  Canvas canvas(screen);
  const Argb line = 0xFF40C0FF;
  struct Bar {
    float centre;
    float radius;
    Argb outer;
  } bars[] = {{200, 200, 0x00000000}, {0, 200, 0x0040C0FF}, {100, 100, 0x00000000}};
  for (int i = 0; i < 3; ++i) {
    canvas.Save();
    canvas.Translate(0, float(i * 12));
    Paint paint;
    paint.color = line;
    paint.strokeWidth = 6;
    paint.shader.emplace(PointF{bars[i].centre, 3}, bars[i].radius, line, bars[i].outer);
    canvas.DrawLine({0, 3}, {200, 3}, paint);
    Paint hair;
    hair.color = 0xFFFFFFFF;
    canvas.DrawLine({0, 8}, {200, 8}, hair);
    canvas.Restore();
  }
  testing::ExpectMatchesReference(screen, "fading_bars", kTolerance);
}

TEST(ReferenceTest, TurnedTranslucentPictureOverAClippedChart) {
  Bitmap screen = Screen(96, 96, 0xFF101828);
  Canvas canvas(screen);
  // A chart: the area under a curve filled through a polygon clip, the curve stroked over it.
  const PointF curve[] = {{0, 80}, {20, 60}, {40, 70}, {60, 30}, {80, 40}, {96, 20}};
  std::vector<PointF> area(std::begin(curve), std::end(curve));
  area.push_back({96, 96});
  area.push_back({0, 96});
  canvas.Save();
  canvas.ClipPolygon(area, true);
  Paint fill;
  fill.color = 0xFF2E8B57;
  canvas.DrawRect({0, 0, 96, 96}, fill);
  canvas.Restore();
  Paint stroke;
  stroke.antiAlias = true;
  stroke.strokeWidth = 2;
  stroke.color = 0x77FFFFFF;
  canvas.DrawPolyline(curve, stroke);
  // A picture with a soft alpha ramp, turned and scaled up, drawn at 80% alpha.
  Bitmap picture = std::move(Bitmap::Create(24, 24).value());
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      const uint32_t alpha = 255 - uint32_t(x * 6);
      picture.At(x, y) = Premultiply(MakeArgb(alpha, (x / 6 + y / 6) % 2 ? 0xFF : 0x40, 0x80, uint32_t(y * 10)));
    }
  }
  Paint alpha;
  alpha.color = 0xCC000000;
  alpha.antiAlias = true;
  canvas.Rotate(20, 48, 48);
  canvas.DrawBitmapRect(picture, {0, 0, 24, 24}, {24, 24, 72, 72}, &alpha);
  testing::ExpectMatchesReference(screen, "turned_picture", kTolerance);
}

TEST(ReferenceTest, TextPlainGlowingAndTurned) {
  const testing::LoadedFont font = testing::LoadFont(testing::kLatinFont);
  ASSERT_NE(font.typeface, nullptr);
  Bitmap screen = Screen(160, 72, 0xFF283040);
  Canvas canvas(screen);
  Paint paint;
  paint.typeface = font.typeface.get();
  paint.antiAlias = true;
  paint.textSize = 18;
  paint.color = 0xFFFFFFFF;
  canvas.DrawText(std::u16string_view(u"Vorn Setup"), 6, 22, paint);
  Paint glow = paint;
  glow.color = 0xFFFFD040;
  glow.maskFilter.emplace(3.0f, BlurStyle::kSolid);
  canvas.DrawText(std::string_view("Glow 42"), 6, 52, glow);
  canvas.Rotate(-30, 120, 60);
  paint.textSize = 14;
  canvas.DrawText(std::u16string_view(u"turned"), 110, 60, paint);
  testing::ExpectMatchesReference(screen, "text", kTextTolerance);
}

}  // namespace
}  // namespace vorn::gfx
