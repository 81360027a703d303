// The separator's styles, painted into its view's surface.
#include <gtest/gtest.h>

#include "graphics/color.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/surface/offscreen_surface.h"
#include "toolkit/view/separator_controller.h"

namespace vorn::toolkit::test {
namespace {

// Opaque, so an alpha read back from the surface is the separator's own coverage: 255 where it
// draws fully, 0 where it draws nothing.
constexpr uint32_t kLine = 0xFF20C040;

class SeparatorTest : public ScreenTest {
 protected:
  // The separator's view after a render pass.
  CView* Painted(int32_t style, bool vertical, int32_t w, int32_t h) {
    auto* separator = new CSeparatorController(root_.get(), style, vertical);
    CView* view = separator->View();
    // The view was fetched before this reference is given up; it stays in the tree under root_, so
    // the returned pointer remains usable.
    separator->Release();
    view->SetWidth(w);
    view->SetHeight(h);
    view->SetForegroundColor(kLine);
    // The render pass fills the surface that AlphaAt reads, so size and colour have to be set
    // before it.
    Pump();
    return view;
  }
  static uint32_t AlphaAt(const CView* view, int32_t x, int32_t y) {
    return gfx::AlphaOf(view->CachedSurface()->Bitmap().At(x, y));
  }
};

TEST_F(SeparatorTest, ASeparatorHasContentFromConstruction) {
  auto* separator = new CSeparatorController(root_.get(), 1, false);
  EXPECT_TRUE(separator->View()->HasContent());
  EXPECT_EQ(separator->View()->Controller(), separator);
  separator->Release();
}

TEST_F(SeparatorTest, TheEdgeLineLightsTheLastRowOrColumn) {
  const CView* horizontal = Painted(0, false, 100, 3);
  for (int32_t x = 0; x < 100; ++x) {
    EXPECT_EQ(AlphaAt(horizontal, x, 2), 255u) << x;
    EXPECT_EQ(AlphaAt(horizontal, x, 0), 0u) << x;
  }
  // With a thickness of 1 the last row is also row 0.
  const CView* thin = Painted(0, false, 100, 1);
  EXPECT_EQ(AlphaAt(thin, 0, 0), 255u);
  EXPECT_EQ(AlphaAt(thin, 99, 0), 255u);
  // A vertical separator's thickness is its width: at 4 wide the line is in column 3, and column 2
  // stays clear.
  const CView* vertical = Painted(0, true, 4, 50);
  EXPECT_EQ(AlphaAt(vertical, 3, 25), 255u);
  EXPECT_EQ(AlphaAt(vertical, 2, 25), 0u);
}

TEST_F(SeparatorTest, TheBarFillsTheThicknessAndUnknownStylesDrawNothing) {
  const CView* bar = Painted(1, false, 60, 4);
  for (int32_t y = 0; y < 4; ++y) EXPECT_EQ(AlphaAt(bar, 30, y), 255u) << y;
  for (int32_t style : {2, 3, 7}) {
    const CView* none = Painted(style, false, 60, 4);
    for (int32_t y = 0; y < 4; ++y) EXPECT_EQ(AlphaAt(none, 30, y), 0u) << style;
  }
}

TEST_F(SeparatorTest, FadingBarsAreBrightestWhereTheirGradientStarts) {
  // Style 6 peaks in the middle, at x 100 of 200, and falls to almost nothing at both ends.
  const CView* both = Painted(6, false, 200, 4);
  EXPECT_GT(AlphaAt(both, 100, 2), 240u);
  EXPECT_LT(AlphaAt(both, 0, 2), 10u);
  EXPECT_LT(AlphaAt(both, 199, 2), 10u);
  // Style 4 rises from x 0 to its brightest at x 199; style 5 below runs the other way.
  const CView* left = Painted(4, false, 200, 4);
  EXPECT_GT(AlphaAt(left, 199, 2), AlphaAt(left, 100, 2));
  EXPECT_LT(AlphaAt(left, 0, 2), 10u);
  const CView* right = Painted(5, false, 200, 4);
  EXPECT_GT(AlphaAt(right, 0, 2), AlphaAt(right, 100, 2));
}

}  // namespace
}  // namespace vorn::toolkit::test
