// Blits: unscaled with a source rectangle and alpha, bilinear scaling, rotation, opaque
// bitmaps, colour filters and clips.
#include <gtest/gtest.h>

#include "graphics/blend.h"
#include "graphics/canvas.h"

namespace vorn::gfx {
namespace {

constexpr Argb kGround = 0xFF000000;

Bitmap Make(int w, int h, Argb fill = 0) {
  Bitmap b = std::move(Bitmap::Create(w, h).value());
  b.Erase(fill);
  return b;
}

// A 4 x 4 source with distinct premultiplied pixels, some translucent.
Bitmap Pattern() {
  Bitmap b = Make(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) b.At(x, y) = Premultiply(MakeArgb(y % 2 ? 0x80 : 0xFF, x * 60, y * 60, 200));
  }
  return b;
}

TEST(BitmapDrawTest, CreateRefusesImpossibleSizes) {
  EXPECT_EQ(Bitmap::Create(-1, 10).status(), status::kInvalidParameter);
  EXPECT_EQ(Bitmap::Create(10, -1).status(), status::kInvalidParameter);
  EXPECT_EQ(Bitmap::Create(-4, -4).status(), status::kInvalidParameter);
  EXPECT_FALSE(Bitmap::Create(Bitmap::kMaxSide + 1, 1).ok());
  auto empty = Bitmap::Create(0, 5);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
  auto fresh = Bitmap::Create(3, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(fresh->At(x, y), 0u);
  }
}

TEST(BitmapDrawTest, UnscaledBlitOfASourceRectWithAlphaBlendsEachPixelExactly) {
  const Bitmap source = Pattern();
  Bitmap screen = Make(8, 8, kGround);
  Canvas canvas(screen);
  Paint half;
  half.color = 0x80000000;
  canvas.DrawBitmapRect(source, {1, 1, 3, 4}, {5, 2, 7, 5}, &half);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 5 && x < 7 && y >= 2 && y < 5;
      const Argb expected = inside ? blend::SourceOver(kGround, ScaleArgb(source.At(x - 4, y - 1), 0x80)) : kGround;
      ASSERT_EQ(screen.At(x, y), expected) << x << "," << y;
    }
  }
}

TEST(BitmapDrawTest, UnscaledBlitIsClippedToTheCanvasAndTheClip) {
  const Bitmap source = Pattern();
  Bitmap screen = Make(6, 6, kGround);
  Canvas canvas(screen);
  canvas.DrawBitmap(source, -2, 4);  // only source columns 2..3, rows 0..1 land
  EXPECT_EQ(screen.At(0, 4), blend::SourceOver(kGround, source.At(2, 0)));
  EXPECT_EQ(screen.At(1, 5), blend::SourceOver(kGround, source.At(3, 1)));
  EXPECT_EQ(screen.At(2, 4), kGround);
  screen.Erase(kGround);
  canvas.ClipRect({1, 1, 2, 2});
  canvas.DrawBitmap(source, 0, 0);
  EXPECT_EQ(screen.At(1, 1), blend::SourceOver(kGround, source.At(1, 1)));
  EXPECT_EQ(screen.At(0, 0), kGround);
  EXPECT_EQ(screen.At(2, 1), kGround);
}

TEST(BitmapDrawTest, FractionalPlacementSnapsToWholePixels) {
  const Bitmap source = Pattern();
  Bitmap a = Make(8, 8, kGround), b = Make(8, 8, kGround);
  Canvas(a).DrawBitmap(source, 2.4f, 1.6f);
  Canvas(b).DrawBitmap(source, 2, 2);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) ASSERT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
  }
}

TEST(BitmapDrawTest, BilinearDoublingOfATwoByTwoPattern) {
  // Pixel centres of the 4 x 4 result fall at source positions -0.25, 0.25, 0.75, 1.25: the
  // outer ones hold to the edge pixels, the inner ones mix 3:1 and 1:3.
  Bitmap source = Make(2, 2);
  source.At(0, 0) = 0xFF000000;
  source.At(1, 0) = 0xFFFFFFFF;
  source.At(0, 1) = 0xFF0000FF;
  source.At(1, 1) = 0xFFFF0000;
  Bitmap screen = Make(4, 4);
  Canvas(screen).DrawBitmapRect(source, {0, 0, 2, 2}, {0, 0, 4, 4});
  const uint32_t expected[4][4] = {
      {0xFF000000, 0xFF404040, 0xFFBFBFBF, 0xFFFFFFFF},
      // a quarter of the way down: 3:1 of the top row and the bottom row
      {0xFF000040, 0xFF403060, 0xFFBF8F9F, 0xFFFFBFBF},
      {0xFF0000BF, 0xFF40109F, 0xFFBF3060, 0xFFFF4040},
      {0xFF0000FF, 0xFF4000BF, 0xFFBF0040, 0xFFFF0000},
  };
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(screen.At(x, y), expected[y][x]) << std::hex << x << "," << y;
  }
}

TEST(BitmapDrawTest, ScalingSamplesOnlyTheSourceRectangle) {
  // A red pixel beside the source rectangle must not bleed into a scaled-up draw of it.
  Bitmap source = Make(3, 1, 0xFF00FF00);
  source.At(2, 0) = 0xFFFF0000;
  Bitmap screen = Make(16, 4);
  Canvas(screen).DrawBitmapRect(source, {0, 0, 2, 1}, {0, 0, 16, 4});
  for (int x = 0; x < 16; ++x) ASSERT_EQ(screen.At(x, 2), 0xFF00FF00u) << x;
}

TEST(BitmapDrawTest, QuarterTurnMovesPixelsExactly) {
  const Bitmap source = Pattern();
  Bitmap screen = Make(4, 4);
  Canvas canvas(screen);
  canvas.Rotate(90, 2, 2);  // (x, y) -> (4 - y, x): source (x, y) lands at (3 - y, x)
  canvas.DrawBitmap(source, 0, 0);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) ASSERT_EQ(screen.At(3 - y, x), source.At(x, y)) << x << "," << y;
  }
}

TEST(BitmapDrawTest, RotatedPiecesTileWithoutSeams) {
  // A turned surface drawn in two halves, as the compositor draws dirty rectangles, equals the
  // surface drawn whole: no pixel is left out or blended twice.
  Bitmap source = Make(20, 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) source.At(x, y) = Premultiply(MakeArgb(0xA0, x * 12, y * 12, 90));
  }
  Bitmap whole = Make(32, 32, kGround), pieces = Make(32, 32, kGround);
  {
    Canvas c(whole);
    c.Rotate(33, 16, 16);
    c.DrawBitmap(source, 6, 6);
  }
  {
    Canvas c(pieces);
    c.Rotate(33, 16, 16);
    c.DrawBitmapRect(source, {0, 0, 20, 9}, {6, 6, 26, 15});
    c.DrawBitmapRect(source, {0, 9, 20, 20}, {6, 15, 26, 26});
  }
  int differing = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Samples near the cut are clamped to the piece's own rows, which changes the colour
      // slightly but must never leave a pixel undrawn or drawn twice.
      const bool drawnWhole = whole.At(x, y) != kGround, drawnPieces = pieces.At(x, y) != kGround;
      ASSERT_EQ(drawnWhole, drawnPieces) << x << "," << y;
      differing += whole.At(x, y) != pieces.At(x, y);
      ASSERT_EQ(AlphaOf(pieces.At(x, y)), 255u);
      const int red = int(RedOf(pieces.At(x, y))), wholeRed = int(RedOf(whole.At(x, y)));
      ASSERT_LE(std::abs(red - wholeRed), 8) << x << "," << y;
    }
  }
  EXPECT_LT(differing, 40);
}

TEST(BitmapDrawTest, OpaqueBitmapIgnoresItsAlpha) {
  Bitmap source = Make(2, 1);
  source.At(0, 0) = 0x00000000;
  source.At(1, 0) = 0x40102030;
  source.SetOpaque(true);
  Bitmap screen = Make(2, 1, 0xFFFFFFFF);
  Canvas(screen).DrawBitmap(source, 0, 0);
  EXPECT_EQ(screen.At(0, 0), 0xFF000000u);
  EXPECT_EQ(screen.At(1, 0), 0xFF102030u);
}

TEST(BitmapDrawTest, ColourMatrixAndAlphaApplyToEveryPixel) {
  Bitmap source = Make(4, 1, Premultiply(0x80FF8000));
  Bitmap screen = Make(4, 1);
  Paint paint;
  paint.color = 0x80000000;
  // Grey by averaging red and green; alpha kept.
  paint.colorFilter = ColorMatrix({0.5f, 0.5f, 0, 0, 0,  //
                                   0.5f, 0.5f, 0, 0, 0,  //
                                   0.5f, 0.5f, 0, 0, 0,  //
                                   0,    0,    0, 1, 0});
  Canvas(screen).DrawBitmap(source, 0, 0, &paint);
  const Argb filtered = Premultiply(0x80C0C0C0);  // (255 + 128) / 2 = 191.5, rounded to 192
  for (int x = 0; x < 4; ++x) EXPECT_EQ(screen.At(x, 0), ScaleArgb(filtered, 0x80)) << x;
}

TEST(BitmapDrawTest, PolygonClipMasksABlit) {
  Bitmap source = Make(8, 8, 0xFFFFFFFF);
  Bitmap screen = Make(8, 8);
  Canvas canvas(screen);
  const PointF underCurve[] = {{0, 8}, {0, 4}, {8, 0}, {8, 8}};  // below the line from (0,4) to (8,0)
  canvas.ClipPolygon(underCurve, false);
  canvas.DrawBitmap(source, 0, 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool below = (y + 0.5) > 4 - (x + 0.5) / 2;
      ASSERT_EQ(screen.At(x, y), below ? 0xFFFFFFFFu : 0u) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace vorn::gfx
