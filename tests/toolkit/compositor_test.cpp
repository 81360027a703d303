// The compositor: dirty rectangles merged so that no two overlap, rotated and shadowed views'
// areas, what reaches the screen, and pixels that are blended once however the areas overlap.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/compositor/dirty_region.h"

namespace vorn::toolkit::test {
namespace {

constexpr gfx::RectF kScreen{0, 0, 100, 100};

bool PairwiseDisjoint(const DirtyRegion& region) {
  const auto rects = region.Rects();
  for (size_t i = 0; i < rects.size(); ++i) {
    for (size_t j = i + 1; j < rects.size(); ++j) {
      if (Intersects(rects[i], rects[j])) return false;
    }
  }
  return true;
}

bool Covers(const DirtyRegion& region, const gfx::RectF& area) {
  for (const gfx::RectF& rect : region.Rects()) {
    if (rect.x0 <= area.x0 && rect.y0 <= area.y0 && rect.x1 >= area.x1 && rect.y1 >= area.y1) return true;
  }
  return false;
}

TEST(DirtyRegionTest, OverlappingRectanglesMergeIntoOne) {
  DirtyRegion region;
  region.Add({10, 10, 20, 20}, kScreen);
  region.Add({15, 15, 30, 30}, kScreen);
  ASSERT_EQ(region.Count(), 1u);
  EXPECT_EQ(region.Rects()[0].x0, 10);
  EXPECT_EQ(region.Rects()[0].x1, 30);
}

TEST(DirtyRegionTest, AMergeThatGrowsIntoAnEarlierEntrySwallowsItToo) {
  // A at index 0 and B at index 1 are apart. C meets only B, but B and C together reach A: one
  // pass in index order would leave A overlapping the merged rectangle.
  DirtyRegion region;
  region.Add({0, 20, 10, 30}, kScreen);  // A
  region.Add({20, 0, 30, 25}, kScreen);  // B
  region.Add({5, 0, 25, 10}, kScreen);   // C: meets B; B + C reaches A
  EXPECT_TRUE(PairwiseDisjoint(region));
  EXPECT_TRUE(Covers(region, {0, 0, 30, 30}));
}

TEST(DirtyRegionTest, TheFortyFirstSeparateRectangleMakesTheWholeScreen) {
  DirtyRegion region;
  const gfx::RectF big{0, 0, 1000, 1000};
  for (int i = 0; i < 40; ++i) region.Add({float(i * 20), 0, float(i * 20 + 10), 10}, big);
  EXPECT_EQ(region.Count(), 40u);
  region.Add({0, 500, 10, 510}, big);
  ASSERT_EQ(region.Count(), 1u);
  EXPECT_EQ(region.Rects()[0].x1, 1000);
}

TEST(DirtyRegionTest, AreasOffTheScreenAddNothing) {
  DirtyRegion region;
  EXPECT_FALSE(region.Add({200, 0, 210, 10}, kScreen));
  EXPECT_FALSE(region.Add({5, 5, 5, 10}, kScreen));
  EXPECT_EQ(region.Count(), 0u);
  EXPECT_TRUE(region.Add({-5, -5, 5, 5}, kScreen));
  EXPECT_EQ(region.Rects()[0].x0, 0);
}

TEST(DirtyRegionTest, RandomAreasStayDisjointAndCovered) {
  std::mt19937 random(17);
  std::uniform_int_distribution<int> coordinate(-20, 110);
  std::uniform_int_distribution<int> size(1, 30);
  for (int round = 0; round < 50; ++round) {
    DirtyRegion region;
    std::vector<gfx::RectF> added;
    for (int i = 0; i < 30; ++i) {
      const float x = float(coordinate(random));
      const float y = float(coordinate(random));
      const gfx::RectF rect{x, y, x + float(size(random)), y + float(size(random))};
      region.Add(rect, kScreen);
      added.push_back(Intersection(rect, kScreen));
    }
    ASSERT_TRUE(PairwiseDisjoint(region)) << round;
    for (const gfx::RectF& rect : added) {
      if (!rect.IsEmpty()) {
        ASSERT_TRUE(Covers(region, rect)) << round;
      }
    }
  }
}

class CompositorTest : public ScreenTest {};

TEST_F(CompositorTest, ARotatedViewDirtiesItsRotatedBoxWidenedByAPixel) {
  auto* view = Box(root_.get(), 40, 40, 20, 20, 0xFF000000);
  view->SetPivotX(10);
  view->SetPivotY(10);
  Pump();
  view->SetRotation(45);
  const gfx::RectF extent = view->ScreenExtent();
  // Half the diagonal of a 20-pixel square is 14.14 about (50, 50).
  EXPECT_EQ(extent.x0, 35 - 1);
  EXPECT_EQ(extent.y0, 35 - 1);
  EXPECT_EQ(extent.x1, 65 + 1);
  EXPECT_EQ(extent.y1, 65 + 1);
  EXPECT_TRUE(Covers(Dirty(), extent));
}

TEST_F(CompositorTest, AShadowGrowsTheDirtyArea) {
  auto* view = Box(root_.get(), 40, 40, 20, 20, 0xFF000000);
  Pump();
  view->SetShadowSize(5);
  view->SetShadow(true);
  EXPECT_TRUE(Covers(Dirty(), {35, 35, 65, 65}));
}

TEST_F(CompositorTest, AViewOffTheScreenRaisesNoComposite) {
  Box(root_.get(), 500, 0, 20, 20, 0xFFFFFFFF);
  Pump();
  EXPECT_FALSE(CWindowManager::Instance().CompositePending());
  EXPECT_EQ(CWindowManager::Instance().Dirty().Count(), 0u);
}

TEST_F(CompositorTest, AViewScrolledOffLosesItsSurfaceAndIsRepaintedWhenItComesBack) {
  auto* view = Box(root_.get(), 10, 10, 20, 20, 0xFFFF8000);
  Pump();
  view->SetX(-21);  // right edge at -1
  Pump();
  EXPECT_EQ(view->CachedSurface(), nullptr);
  EXPECT_TRUE(view->IsRenderDirty());
  view->SetX(10);
  Pump();
  EXPECT_NE(view->CachedSurface(), nullptr);
  EXPECT_EQ(ScreenAt(15, 15), 0xFF8000u);
}

TEST_F(CompositorTest, ACapturedScreenIsPutBackWhole) {
  Box(root_.get(), 0, 0, kWidth, kHeight, 0xFF102030);
  Pump();
  CScreenSurface& screen = CScreenSurface::Instance();
  screen.Capture();
  ASSERT_TRUE(screen.HasSavedScreen());
  root_->FirstChild()->SetBackgroundColor(0xFFFFFFFF);
  Pump();
  EXPECT_EQ(ScreenAt(kWidth - 1, kHeight - 1), 0xFFFFFFu);
  screen.FlushAll();
  EXPECT_EQ(ScreenAt(kWidth - 1, kHeight - 1), 0x102030u);
}

TEST_F(CompositorTest, OnlyDirtyRectanglesReachTheScreenAndAnIdlePassSendsNothing) {
  auto* view = Box(root_.get(), 10, 10, 20, 20, 0xFF00FF00);
  Pump();
  machine_.Screen().ClearCounts();
  view->SetBackgroundColor(0xFF0000FF);
  Pump();
  EXPECT_EQ(machine_.Screen().PixelsSent(), 20u * 20u);
  EXPECT_EQ(ScreenAt(15, 15), 0x0000FFu);
  machine_.Screen().ClearCounts();
  Pump();
  EXPECT_EQ(machine_.Screen().PixelsSent(), 0u);
}

// A view whose paint left nothing is passed over in the composite; whatever it draws later shows.
TEST_F(CompositorTest, AViewThatPaintedNothingShowsWhatItPaintsLater) {
  Box(root_.get(), 0, 0, 40, 40, 0xFF00FF00);
  auto* blank = Box(root_.get(), 0, 0, 40, 40, 0);
  Pump();
  EXPECT_EQ(ScreenAt(5, 5), 0x00FF00u);
  blank->SetBackgroundColor(0xFF0000FF);
  Pump();
  EXPECT_EQ(ScreenAt(5, 5), 0x0000FFu);
  blank->SetBackgroundColor(0);
  Pump();
  EXPECT_EQ(ScreenAt(5, 5), 0x00FF00u);
  blank->SetOpaque(true);  // an opaque view's blank surface is black
  blank->SetRenderDirty();
  Pump();
  EXPECT_EQ(ScreenAt(5, 5), 0x000000u);
  blank->SetOpaque(false);
  blank->SetRenderDirty();
  Pump();
  uint32_t* pixels = blank->PixelsForDrawing();
  ASSERT_NE(pixels, nullptr);
  pixels[0] = 0xFFFF0000;
  blank->InvalidateBounds();
  Pump();
  EXPECT_EQ(ScreenAt(0, 0), 0xFF0000u);
}

TEST_F(CompositorTest, OverlappingInvalidationsBlendATranslucentViewOnce) {
  auto* view = Box(root_.get(), 10, 10, 40, 40, 0x80FF0000);
  Pump();
  const uint32_t once = ScreenAt(20, 20);
  CWindowManager& manager = CWindowManager::Instance();
  manager.InvalidateArea({10, 10, 40, 40});
  manager.InvalidateArea({20, 20, 50, 50});
  manager.InvalidateArea({0, 30, 60, 35});
  Pump();
  for (int32_t y = 10; y < 50; ++y) {
    for (int32_t x = 10; x < 50; ++x) ASSERT_EQ(ScreenAt(x, y), once) << x << "," << y;
  }
  view->SetAlpha(128);
  Pump();
  EXPECT_LT(ScreenAt(45, 45) >> 16, once >> 16);
}

TEST_F(CompositorTest, AFrostedViewBlursWhatLiesBeneathIt) {
  Box(root_.get(), 0, 0, 80, kHeight, 0xFFFFFFFF);
  auto* popup = Box(root_.get(), 60, 40, 40, 40, 0x00000000);
  popup->SetBlurBackdrop(true);
  Pump();
  // Near the white edge the blur mixes white and black; far from it nothing changes.
  const uint32_t edge = ScreenAt(80, 10) & 0xFF;
  EXPECT_GT(edge, 0x40u);
  EXPECT_LT(edge, 0xC0u);
  EXPECT_EQ(ScreenAt(20, 10), 0xFFFFFFu);
  // Another pass blurs the freshly drawn screen again, not the blurred one.
  CWindowManager::Instance().InvalidateArea({0, 0, 1, 1});
  Pump();
  EXPECT_EQ(ScreenAt(80, 10) & 0xFF, edge);
}

}  // namespace
}  // namespace vorn::toolkit::test
