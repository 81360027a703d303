// Typefaces, glyph metrics and text drawing over FreeType.
#include <gtest/gtest.h>

#include <string>

#include "graphics/canvas.h"
#include "graphics/text.h"
#include "graphics/typeface.h"
#include "platform/libguard/library_guard.h"
#include "tests/graphics/raster_fixtures.h"

namespace vorn::gfx {
namespace {

using testing::LoadFont;

// Bounds of the pixels a draw touched, with alpha above a threshold that skips faint edges.
IRect Ink(const Bitmap& b, uint32_t threshold = 40) {
  // Starts inside out, so the first inked pixel sets all four edges and a blank bitmap leaves a
  // rectangle that counts as empty. The right and bottom edges are exclusive: one pixel at (5, 9)
  // gives {5, 9, 6, 10}.
  IRect r{b.width(), b.height(), 0, 0};
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      if (AlphaOf(b.At(x, y)) > threshold) {
        r.x0 = std::min(r.x0, x);
        r.y0 = std::min(r.y0, y);
        r.x1 = std::max(r.x1, x + 1);
        r.y1 = std::max(r.y1, y + 1);
      }
    }
  }
  return r;
}

// Shares one Latin font across the suite and measures text by drawing it on a fresh bitmap and
// reading back the inked area. If the font could not be loaded, latin_ still points to a
// LoadedFont, but its typeface is null.
class TextTest : public ::testing::Test {
 protected:
  // The typeface borrows the file bytes held beside it, so the two are kept in one object for the
  // whole suite.
  static void SetUpTestSuite() { latin_ = new testing::LoadedFont(LoadFont(testing::kLatinFont)); }
  static void TearDownTestSuite() {
    delete latin_;
    latin_ = nullptr;
  }

  Paint TextPaint(float size) {
    Paint paint;
    // A bare pointer: the paint must not be used after the font it came from is gone.
    paint.typeface = latin_->typeface.get();
    paint.textSize = size;
    paint.antiAlias = true;
    paint.color = kWhite;
    return paint;
  }
  IRect DrawAndMeasureInk(std::u16string_view text, float x, float y, const Paint& paint,
                          void (*transform)(Canvas&) = nullptr, uint32_t threshold = 40) {
    Bitmap b = std::move(Bitmap::Create(96, 96).value());
    Canvas canvas(b);
    // Set before drawing, so x and y are in the transformed coordinates. The parameter is a plain
    // function pointer, so lambdas passed here cannot capture.
    if (transform != nullptr) transform(canvas);
    canvas.DrawText(text, x, y, paint);
    return Ink(b, threshold);
  }

  static testing::LoadedFont* latin_;
};
testing::LoadedFont* TextTest::latin_ = nullptr;

TEST_F(TextTest, GlyphAdvancesAreWholePixelsAtEverySize) {
  ASSERT_NE(latin_->typeface, nullptr);
  for (const float size : {9.0f, 12.0f, 13.5f, 18.0f, 21.6f, 40.0f}) {
    GlyphCache* cache = latin_->typeface->CacheFor(size);
    ASSERT_NE(cache, nullptr);
    for (const char32_t c : std::u32string(U"AaWgil.,@ é")) {
      const GlyphMetrics m = cache->Metrics(c);
      // Advances are fixed point with 16 fraction bits, 65536 to the pixel, so a zero remainder
      // means a whole number of pixels. The space in the string must also have a positive advance.
      EXPECT_EQ(m.advance % 65536, 0) << "size " << size << " char " << uint32_t(c);
      EXPECT_GT(m.advance, 0) << "size " << size << " char " << uint32_t(c);
    }
  }
  EXPECT_FALSE(LibraryGuard::Active());  // every guarded stretch closed again
}

TEST_F(TextTest, CjkGlyphsComeFromTheirFace) {
  // Local to the test and declared before the paint that points at its typeface, so it outlives
  // the drawing.
  const testing::LoadedFont cjk = LoadFont(testing::kCjkFont);
  ASSERT_NE(cjk.typeface, nullptr);
  Paint paint = TextPaint(16);
  paint.typeface = cjk.typeface.get();
  GlyphCache* cache = GlyphCacheFor(paint);
  const GlyphMetrics m = cache->Metrics(U'中');
  EXPECT_EQ(m.advance % 65536, 0);
  EXPECT_GE(m.advance / 65536, 14);
  const IRect ink = DrawAndMeasureInk(u"中文", 10, 40, paint);
  EXPECT_GT(ink.width(), 24);
  EXPECT_GT(ink.height(), 10);
}

TEST_F(TextTest, MeasuredWidthIsTheSumOfAdvancesAndDeltas) {
  const Paint paint = TextPaint(18);
  GlyphCache* cache = GlyphCacheFor(paint);
  // Repeats the sum MeasureText should make: each glyph is shifted by its own metrics and the
  // right-side delta of the glyph before it, then advanced. The first glyph has no predecessor and
  // so starts from 0.
  int32_t sum = 0, previousRsb = 0;
  for (const char32_t c : std::u32string(U"Wavy lines")) {
    const GlyphMetrics m = cache->Metrics(c);
    sum += KerningShift(m, previousRsb) + m.advance;
    previousRsb = m.rsbDelta;
  }
  EXPECT_EQ(MeasureText(paint, std::u16string_view(u"Wavy lines")), float(sum) / 65536);
  EXPECT_EQ(MeasureText(paint, std::string_view("Wavy lines")), float(sum) / 65536);
  // Dropping the fraction bits changes nothing, so the whole run, kerning shifts included, is a
  // whole number of pixels wide.
  EXPECT_EQ(float(sum / 65536) * 65536, float(sum));
}

TEST_F(TextTest, KerningShiftRoundsTheDeltasToWholePixels) {
  // The second metric field counts for the glyph and the second argument, left by the previous
  // glyph, counts against it, both in 64ths of a pixel. Adding 32 and flooring rounds to the
  // nearest pixel, and the result is in 65536ths. Truncating towards zero instead would turn the
  // negative cases below into 0.
  EXPECT_EQ(KerningShift({0, 0, 0}, 0), 0);
  EXPECT_EQ(KerningShift({0, 31, 0}, 0), 0);         // (31 + 32) / 64 = 0.98 -> 0
  EXPECT_EQ(KerningShift({0, 32, 0}, 0), 65536);     // one pixel
  EXPECT_EQ(KerningShift({0, 0, 0}, 33), -65536);    // (-33 + 32) / 64 floors to -1
  EXPECT_EQ(KerningShift({0, -40, 0}, 20), -65536);  // (-60 + 32) / 64 floors to -1
}

TEST_F(TextTest, TextSitsOnItsBaselineFromItsStart) {
  const Paint paint = TextPaint(20);
  const IRect ink = DrawAndMeasureInk(u"H", 10, 40, paint);
  // The bottom edge is exclusive, so the last inked row is 39, just above the baseline at y = 40.
  EXPECT_EQ(ink.y1, 40);                // H stands on the baseline
  EXPECT_NEAR(ink.y0, 40 - 14.6, 1.5);  // cap height of 0.73 em
  EXPECT_NEAR(ink.x0, 10 + 2, 1.5);     // its left side bearing
  const FontMetrics metrics = MetricsOf(paint);
  // y grows downwards, so the ascent is negative and the descent positive.
  EXPECT_LT(metrics.ascent, -14);
  EXPECT_GT(metrics.descent, 3);
  EXPECT_GE(metrics.leading, 0);
}

TEST_F(TextTest, AlignmentPlacesTheRunAroundX) {
  Paint paint = TextPaint(16);
  const float width = MeasureText(paint, std::u16string_view(u"Centre"));
  // Starting at 70 leaves only 26 pixels to the bitmap's right edge, and a longer run is cut off
  // there. Left edges alone are compared for that reason.
  const IRect left = DrawAndMeasureInk(u"Centre", 70, 40, paint);
  paint.textAlign = TextAlign::kCenter;
  const IRect centre = DrawAndMeasureInk(u"Centre", 70, 40, paint);
  paint.textAlign = TextAlign::kRight;
  const IRect right = DrawAndMeasureInk(u"Centre", 70, 40, paint);
  // The cast drops a half pixel: a width of 51 would call for a shift of 25.
  EXPECT_EQ(centre.x0, left.x0 - int(width / 2));
  EXPECT_EQ(right.x0, left.x0 - int(width));
}

TEST_F(TextTest, RotatedTextLandsWhereTheRotationTakesIt) {
  const Paint paint = TextPaint(16);
  const IRect upright = DrawAndMeasureInk(u"Lg", 40, 40, paint);
  // A quarter turn about the origin (40, 40) takes (x, y) to (80 - y, x).
  const IRect turned = DrawAndMeasureInk(u"Lg", 40, 40, paint, [](Canvas& c) { c.Rotate(90, 40, 40); });
  // The turn reverses the y range as it becomes the x range, so the bottom edge gives the new left
  // one. Ink from y = 28 to 44 would land at x = 36 to 52.
  EXPECT_NEAR(turned.x0, 80 - upright.y1, 1);
  EXPECT_NEAR(turned.x1, 80 - upright.y0, 1);
  EXPECT_NEAR(turned.y0, upright.x0, 1);
  EXPECT_NEAR(turned.y1, upright.x1, 1);
  // Half a turn: (x, y) to (80 - x, 80 - y).
  const IRect upsideDown = DrawAndMeasureInk(u"Lg", 40, 40, paint, [](Canvas& c) { c.Rotate(180, 40, 40); });
  EXPECT_NEAR(upsideDown.x0, 80 - upright.x1, 1);
  EXPECT_NEAR(upsideDown.y0, 80 - upright.y1, 1);
}

TEST_F(TextTest, TextAtAnOddAngleTurnsAboutItsOrigin) {
  // The ink's centre of mass turns with the text: 30 degrees about the origin (30, 40).
  const Paint paint = TextPaint(16);
  // Averages pixel positions weighted by alpha. Unlike a bounding box, this point turns with the
  // shape at any angle. Text without ink would divide by zero and give NaN, which EXPECT_NEAR
  // rejects.
  auto centroid = [&](void (*transform)(Canvas&)) {
    Bitmap b = std::move(Bitmap::Create(96, 96).value());
    Canvas canvas(b);
    if (transform != nullptr) transform(canvas);
    canvas.DrawText(u"Tilt", 30, 40, paint);
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < 96; ++y) {
      for (int x = 0; x < 96; ++x) {
        const double a = AlphaOf(b.At(x, y));
        sum += a;
        // The half takes the pixel's centre, matching the continuous coordinates in which the
        // canvas and the matrix rotate.
        sx += a * (x + 0.5);
        sy += a * (y + 0.5);
      }
    }
    return PointF{float(sx / sum), float(sy / sum)};
  };
  const PointF upright = centroid(nullptr);
  const PointF turned = centroid([](Canvas& c) { c.Rotate(30, 30, 40); });
  const PointF expected = Matrix::Rotate(30, 30, 40).Map(upright);
  EXPECT_NEAR(turned.x, expected.x, 0.5);
  EXPECT_NEAR(turned.y, expected.y, 0.5);
}

TEST_F(TextTest, UniformScaleDrawsAtTheScaledSize) {
  // Doubling takes the origin (10, 20) to (20, 40) and size 12 to 24, which is what the second
  // drawing asks for directly.
  const IRect scaled = DrawAndMeasureInk(u"Ab", 10, 20, TextPaint(12), [](Canvas& c) { c.Scale(2, 2); });
  const IRect large = DrawAndMeasureInk(u"Ab", 20, 40, TextPaint(24));
  EXPECT_NEAR(scaled.x0, large.x0, 1);
  EXPECT_NEAR(scaled.y0, large.y0, 1);
  EXPECT_NEAR(scaled.y1, large.y1, 1);
  EXPECT_NEAR(scaled.x1, large.x1, 3);  // pen positions follow the 12-pixel advances, doubled
}

TEST_F(TextTest, GlowSpreadsInkBeyondTheGlyphs) {
  Paint paint = TextPaint(18);
  // A threshold of 0 counts even the faintest pixels; the default of 40 would cut off the outer
  // part of the fading glow.
  const IRect plain = DrawAndMeasureInk(u"I", 40, 50, paint, nullptr, 0);
  paint.maskFilter.emplace(4.0f, BlurStyle::kNormal);
  const IRect glow = DrawAndMeasureInk(u"I", 40, 50, paint, nullptr, 0);
  EXPECT_LE(glow.x0, plain.x0 - 4);
  EXPECT_GE(glow.x1, plain.x1 + 4);
  EXPECT_LE(glow.y0, plain.y0 - 4);
  EXPECT_GE(glow.y1, plain.y1 + 4);
}

TEST_F(TextTest, NoTypefaceOrAnUnusableSizeDrawsNothing) {
  Paint paint = TextPaint(16);
  paint.typeface = nullptr;
  // Nothing drawn leaves Ink's starting rectangle of {96, 96, 0, 0}, which IsEmpty must report as
  // empty.
  EXPECT_TRUE(DrawAndMeasureInk(u"x", 10, 40, paint).IsEmpty());
  EXPECT_EQ(MeasureText(paint, std::u16string_view(u"x")), 0);
  paint = TextPaint(0);
  EXPECT_TRUE(DrawAndMeasureInk(u"x", 10, 40, paint).IsEmpty());
  // An unusable size yields a null cache, so callers of CacheFor have to check before asking for
  // metrics.
  EXPECT_EQ(latin_->typeface->CacheFor(-3), nullptr);
}

TEST(TypefaceTest, RefusesWhatIsNotAFont) {
  const std::vector<uint8_t> junk(256, 0x5A);
  // Both unrecognised bytes and no bytes at all must come back as a failed result.
  EXPECT_FALSE(Typeface::FromMemory(junk).ok());
  EXPECT_FALSE(Typeface::FromMemory({}).ok());
  // A font still loads afterwards: the library was released and is made again.
  const testing::LoadedFont font = LoadFont(testing::kLatinFont);
  EXPECT_NE(font.typeface, nullptr);
}

}  // namespace
}  // namespace vorn::gfx
