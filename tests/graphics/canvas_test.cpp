// Fills, clips, transforms and anti-aliased edges of the canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/blend.h"
#include "graphics/canvas.h"
#include "tests/graphics/raster_fixtures.h"

namespace vorn::gfx {
namespace {

constexpr Argb kGround = 0xFF204060;

class CanvasTest : public ::testing::Test {
 protected:
  CanvasTest() : bitmap_(std::move(Bitmap::Create(16, 16).value())), canvas_(bitmap_) { bitmap_.Erase(kGround); }

  Paint Solid(Argb color, bool antiAlias = false) {
    Paint paint;
    paint.color = color;
    paint.antiAlias = antiAlias;
    return paint;
  }
  // Pixels of the bitmap that are not the ground colour.
  std::vector<std::pair<int, int>> Touched() const {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < bitmap_.height(); ++y) {
      for (int x = 0; x < bitmap_.width(); ++x) {
        if (bitmap_.At(x, y) != kGround) out.push_back({x, y});
      }
    }
    return out;
  }
  // Coverage of a white shape on transparent black, read back from alpha.
  double CoveredArea() const {
    double sum = 0;
    for (int y = 0; y < bitmap_.height(); ++y) {
      for (int x = 0; x < bitmap_.width(); ++x) sum += AlphaOf(bitmap_.At(x, y)) / 255.0;
    }
    return sum;
  }

  Bitmap bitmap_;
  Canvas canvas_;
};

TEST_F(CanvasTest, TranslucentFillBlendsExactly) {
  canvas_.DrawRect({2, 3, 6, 5}, Solid(0x80FF0000));
  const Argb expected = blend::SourceOver(kGround, Premultiply(0x80FF0000));
  // red 128 + 0x20 x 127/255, green 0x40 x 127/255, blue 0x60 x 127/255, alpha 128 + 127
  EXPECT_EQ(expected, 0xFF902030u);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 3 && y < 5;
      ASSERT_EQ(bitmap_.At(x, y), inside ? expected : kGround) << x << "," << y;
    }
  }
}

TEST_F(CanvasTest, ColourWithZeroAlphaDrawsNothing) {
  canvas_.DrawRect({0, 0, 16, 16}, Solid(0x00FFFFFF));
  canvas_.DrawColor(0x00FF0000);
  EXPECT_TRUE(Touched().empty());
}

TEST_F(CanvasTest, RectClipLimitsEveryDrawAndRestores) {
  canvas_.Save();
  canvas_.ClipRect({4, 4, 8, 6});
  canvas_.DrawColor(kWhite);
  EXPECT_EQ(Touched().size(), 8u);
  EXPECT_EQ(bitmap_.At(4, 4), kWhite);
  EXPECT_EQ(bitmap_.At(8, 4), kGround);
  canvas_.Restore();
  canvas_.DrawRect({0, 0, 1, 1}, Solid(kWhite));
  EXPECT_EQ(bitmap_.At(0, 0), kWhite);
}

TEST_F(CanvasTest, NestedClipsIntersectAndUnwindInOrder) {
  EXPECT_EQ(canvas_.Save(), 1);
  canvas_.ClipRect({2, 2, 10, 10});
  EXPECT_EQ(canvas_.Save(), 2);
  canvas_.Translate(4, 0);
  canvas_.ClipRect({0, 0, 10, 4});  // device 4..14 x 0..4
  EXPECT_EQ(canvas_.ClipBounds(), (IRect{4, 2, 10, 4}));
  canvas_.RestoreToCount(2);
  EXPECT_EQ(canvas_.ClipBounds(), (IRect{2, 2, 10, 10}));
  EXPECT_TRUE(canvas_.matrix().IsTranslate() && canvas_.matrix().tx == 0);
  canvas_.Restore();
  canvas_.Restore();  // nothing left: no effect
  EXPECT_EQ(canvas_.ClipBounds(), (IRect{0, 0, 16, 16}));
}

TEST_F(CanvasTest, PolygonClipWithoutAntiAliasingKeepsPixelsWhoseCentresAreInside) {
  // The triangle (0,0) (8,0) (0,8): a pixel's centre (x+.5, y+.5) is inside when x + y + 1 < 8.
  const PointF triangle[] = {{0, 0}, {8, 0}, {0, 8}};
  canvas_.ClipPolygon(triangle, false);
  canvas_.DrawColor(kWhite);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) ASSERT_EQ(bitmap_.At(x, y) == kWhite, x + y + 1 < 8) << x << "," << y;
  }
  EXPECT_EQ(Touched().size(), 28u);
}

TEST_F(CanvasTest, PolygonClipsIntersectWithEachOtherAndWithRects) {
  const PointF left[] = {{0, 0}, {10, 0}, {10, 16}, {0, 16}};
  const PointF top[] = {{0, 0}, {16, 0}, {16, 10}, {0, 10}};
  canvas_.ClipPolygon(left, false);
  canvas_.Save();
  canvas_.ClipPolygon(top, false);
  canvas_.ClipRect({5, 0, 16, 16});
  canvas_.DrawColor(kWhite);
  EXPECT_EQ(Touched().size(), 5u * 10u);  // x 5..9, y 0..9
  canvas_.Restore();
  canvas_.DrawRect({0, 12, 16, 13}, Solid(kWhite));  // only the first polygon holds: x 0..9
  EXPECT_EQ(Touched().size(), 50u + 10u);
}

TEST_F(CanvasTest, AntiAliasedPolygonClipGivesPartialCoverage) {
  bitmap_.Erase(0);
  const PointF half[] = {{0, 0}, {16, 0}, {16, 2.5f}, {0, 2.5f}};
  canvas_.ClipPolygon(half, true);
  canvas_.DrawColor(kWhite);
  EXPECT_EQ(bitmap_.At(3, 1), kWhite);
  EXPECT_EQ(bitmap_.At(3, 2), Premultiply(0x80FFFFFF));
  EXPECT_EQ(bitmap_.At(3, 3), 0u);
}

TEST_F(CanvasTest, RotatedRectClipIsAPolygonClip) {
  canvas_.Rotate(45, 8, 8);
  canvas_.ClipRect({4, 4, 12, 12});  // a diamond around (8, 8) reaching 5.66 out
  canvas_.DrawColor(kWhite);
  EXPECT_EQ(bitmap_.At(8, 8), kWhite);
  EXPECT_EQ(bitmap_.At(8, 3), kWhite);   // up the vertical axis
  EXPECT_EQ(bitmap_.At(4, 4), kGround);  // the rect's own corner is outside the diamond
  EXPECT_EQ(bitmap_.At(8, 1), kGround);
}

TEST_F(CanvasTest, AntiAliasedRectEdgesCarryTheirShare) {
  bitmap_.Erase(0);
  canvas_.DrawRect({2.25f, 3.5f, 5.75f, 6}, Solid(kWhite, true));
  auto alpha = [&](int x, int y) { return AlphaOf(bitmap_.At(x, y)); };
  EXPECT_EQ(alpha(2, 4), 191u);  // 0.75 of the column
  EXPECT_EQ(alpha(3, 4), 255u);
  EXPECT_EQ(alpha(5, 4), 191u);
  EXPECT_EQ(alpha(3, 3), 128u);  // half a row
  EXPECT_EQ(alpha(2, 3), 96u);   // 0.75 x 0.5
  EXPECT_EQ(alpha(3, 6), 0u);
  EXPECT_NEAR(CoveredArea(), 3.5 * 2.5, 0.02);
}

TEST_F(CanvasTest, AntiAliasedShapesCoverTheirArea) {
  struct Case {
    const char* name;
    double area;
    std::function<void(Canvas&, const Paint&)> draw;
  } cases[] = {
      {"round rect", 12.0 * 10.0 - (4 - M_PI) * 9.0,
       [](Canvas& c, const Paint& p) {
         c.DrawRoundRect({2, 3, 14, 13}, 3, 3, p);
       }},
      {"diagonal line", std::hypot(10.0, 10.0) * 2.0,
       [](Canvas& c, const Paint& p) {
         Paint stroke = p;
         stroke.strokeWidth = 2;
         c.DrawLine({3, 3}, {13, 13}, stroke);
       }},
      {"rect outline", 10.0 * 10.0 - 8.0 * 8.0,
       [](Canvas& c, const Paint& p) {
         Paint stroke = p;
         stroke.style = PaintStyle::kStroke;
         stroke.strokeWidth = 1;
         c.DrawRect({3, 3, 12, 12}, stroke);  // outer 2.5..12.5, inner 3.5..11.5
       }},
      {"rotated square", 36.0,
       [](Canvas& c, const Paint& p) {
         c.Rotate(30, 8, 8);
         c.DrawRect({5, 5, 11, 11}, p);
       }},
  };
  for (const Case& c : cases) {
    bitmap_.Erase(0);
    canvas_.Save();
    c.draw(canvas_, Solid(kWhite, true));
    canvas_.Restore();
    EXPECT_NEAR(CoveredArea(), c.area, c.area * 0.01) << c.name;
  }
}

TEST_F(CanvasTest, AntiAliasedSlopeCoversEachPixelByItsAreaAboveTheEdge) {
  auto wide = Bitmap::Create(64, 8);
  Canvas canvas(*wide);
  // The lower edge runs from (0, 4) to (64, 8): y = 4 + x / 16. In row 4 the pixel at column x
  // lies above it by (x + 0.5) / 16 of its area, up to all of it.
  const PointF shape[] = {{0, 0}, {64, 0}, {64, 8}, {0, 4}};
  canvas.ClipPolygon(shape, true);
  canvas.DrawColor(kWhite);
  for (int x = 0; x < 24; x += 3) {
    const double expected = std::min(1.0, (x + 0.5) / 16.0);
    EXPECT_NEAR(AlphaOf(wide->At(x, 4)) / 255.0, expected, 0.5 / 255 + 1e-6) << x;
  }
}

TEST_F(CanvasTest, HairlinesLightThePixelsOfTheirPoints) {
  // A hairline along y = 0 over a 16-wide bitmap lights row 0 exactly, with or without AA.
  for (const bool antiAlias : {false, true}) {
    bitmap_.Erase(kGround);
    canvas_.DrawLine({0, 0}, {16, 0}, Solid(kWhite, antiAlias));
    for (int x = 0; x < 16; ++x) ASSERT_EQ(bitmap_.At(x, 0), kWhite) << x;
    EXPECT_EQ(Touched().size(), 16u);
  }
  bitmap_.Erase(kGround);
  canvas_.DrawLine({15, 0}, {15, 16}, Solid(kWhite, true));
  for (int y = 0; y < 16; ++y) ASSERT_EQ(bitmap_.At(15, y), kWhite) << y;
  EXPECT_EQ(Touched().size(), 16u);
}

TEST_F(CanvasTest, WideLinesAreCentredOnTheirPath) {
  Paint bar = Solid(kWhite);
  bar.strokeWidth = 4;
  canvas_.DrawLine({0, 8}, {16, 8}, bar);  // rows 6..9
  for (int y = 0; y < 16; ++y) EXPECT_EQ(bitmap_.At(5, y) == kWhite, y >= 6 && y < 10) << y;
}

TEST_F(CanvasTest, PolylineJoinsLeaveNoGap) {
  bitmap_.Erase(0);
  Paint stroke = Solid(kWhite, true);
  stroke.strokeWidth = 2;
  const PointF corner[] = {{2, 2}, {12, 2}, {12, 12}};
  canvas_.DrawPolyline(corner, stroke);
  // The segments meet at (12, 2); the outer corner pixel (12, 1) is covered by a quarter of the
  // round join alone.
  EXPECT_EQ(AlphaOf(bitmap_.At(12, 2)), 255u);
  EXPECT_NEAR(AlphaOf(bitmap_.At(12, 1)) / 255.0, M_PI / 4, 0.04);
  EXPECT_EQ(AlphaOf(bitmap_.At(13, 1)), 0u);
  // Two 10 x 2 bars overlapping by one pixel, and the join's outer quarter.
  EXPECT_NEAR(CoveredArea(), 39 + M_PI / 4, 0.1);
}

TEST_F(CanvasTest, ScaleAndRotationMoveDrawing) {
  canvas_.Scale(2, 2);
  canvas_.DrawRect({1, 1, 2, 2}, Solid(kWhite));
  EXPECT_EQ(Touched(), (std::vector<std::pair<int, int>>{{2, 2}, {3, 2}, {2, 3}, {3, 3}}));
  bitmap_.Erase(kGround);
  canvas_.SetMatrix({});
  canvas_.Rotate(90, 8, 8);  // (x, y) -> (16 - y, x)
  canvas_.DrawRect({2, 4, 3, 5}, Solid(kWhite));
  EXPECT_EQ(Touched(), (std::vector<std::pair<int, int>>{{11, 2}}));
}

TEST_F(CanvasTest, RadialGradientFadesFromCentre) {
  bitmap_.Erase(0);
  Paint paint = Solid(kWhite);
  paint.shader.emplace(PointF{8, 8}, 8.0f, 0xFFFFFFFF, 0x00FFFFFF);
  canvas_.DrawRect({0, 7, 16, 9}, paint);
  for (int x = 0; x < 16; ++x) {
    const double distance = std::hypot(x + 0.5 - 8, 7.5 - 8);
    EXPECT_NEAR(double(AlphaOf(bitmap_.At(x, 7))), 255.0 * std::max(0.0, 1 - distance / 8), 1.5) << x;
  }
  // Colour only fades: every pixel stays white, premultiplied.
  for (int x = 0; x < 16; ++x)
    EXPECT_EQ(Unpremultiply(bitmap_.At(x, 7)) & 0xFFFFFF, AlphaOf(bitmap_.At(x, 7)) ? 0xFFFFFFu : 0u);
}

TEST_F(CanvasTest, GradientToTransparentBlackDarkensTowardsTheRadius) {
  bitmap_.Erase(0);
  Paint paint = Solid(kWhite);
  paint.shader.emplace(PointF{0, 0}, 16.0f, 0xFFFFFFFF, 0x00000000);
  canvas_.DrawRect({0, 0, 16, 1}, paint);
  const Argb mid = Unpremultiply(bitmap_.At(8, 0));
  EXPECT_NEAR(double(RedOf(mid)), 255.0 * (1 - 8.5 / 16), 3.0);
  EXPECT_NEAR(double(AlphaOf(mid)), 255.0 * (1 - 8.5 / 16), 3.0);
}

TEST_F(CanvasTest, ColourMatrixFiltersPaintColour) {
  Paint paint = Solid(0xFF102030);
  // Swap red and blue, add 16 to green.
  paint.colorFilter = ColorMatrix({0, 0, 1, 0, 0,   //
                                   0, 1, 0, 0, 16,  //
                                   1, 0, 0, 0, 0,   //
                                   0, 0, 0, 1, 0});
  canvas_.DrawRect({0, 0, 1, 1}, paint);
  EXPECT_EQ(bitmap_.At(0, 0), 0xFF303010u);
}

// A 20-pixel square blurred by radius 4 in each style, read at its centre, on its left edge, just
// outside its top and beyond the blur's reach.
TEST_F(CanvasTest, EachBlurStyleKeepsItsPartOfTheBlurredShape) {
  struct Case {
    BlurStyle style;
    uint32_t centre;
    int edgeLow, edgeHigh;  // the alpha on the shape's edge lies in this range
    bool glowsOutside;
  };
  const Case cases[] = {
      {BlurStyle::kNormal, 255, 108, 148, true},
      {BlurStyle::kSolid, 255, 255, 255, true},
      {BlurStyle::kOuter, 0, 0, 40, true},
      {BlurStyle::kInner, 255, 108, 148, false},
  };
  auto big = Bitmap::Create(40, 40);
  Canvas canvas(*big);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.style));
    big->Erase(0);
    Paint paint = Solid(kBlack, true);
    paint.maskFilter.emplace(4.0f, c.style);
    canvas.DrawRect({10, 10, 30, 30}, paint);
    EXPECT_EQ(AlphaOf(big->At(20, 20)), c.centre);
    EXPECT_GE(int(AlphaOf(big->At(10, 20))), c.edgeLow);
    EXPECT_LE(int(AlphaOf(big->At(10, 20))), c.edgeHigh);
    if (c.glowsOutside) {
      EXPECT_GT(AlphaOf(big->At(20, 8)), 40u);
      EXPECT_GT(AlphaOf(big->At(20, 9)), AlphaOf(big->At(20, 6)));  // fading outwards
    } else {
      EXPECT_EQ(big->At(20, 8), 0u);
    }
    EXPECT_EQ(big->At(20, 0), 0u);
  }
}

}  // namespace
}  // namespace vorn::gfx
