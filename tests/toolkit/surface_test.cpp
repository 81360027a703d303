// Offscreen surfaces refuse impossible sizes (two negative sides are no positive area), and the
// backdrop blur leaves the back buffer opaque, keeps flat areas flat and blurs a one-pixel-wide
// picture only along its column.
#include <gtest/gtest.h>

#include "graphics/bitmap.h"
#include "graphics/color.h"
#include "toolkit/surface/backdrop_blur.h"
#include "toolkit/surface/offscreen_surface.h"

namespace vorn::toolkit {
namespace {

TEST(SurfaceTest, ImpossibleSizesAreRefused) {
  for (auto [w, h] : {std::pair{-2, -3}, {-1, 5}, {5, -1}, {gfx::Bitmap::kMaxSide + 1, 1}})
    EXPECT_FALSE(COffscreenSurface::Create(w, h).ok()) << w << " x " << h;
  auto surface = COffscreenSurface::Create(3, 2);
  ASSERT_TRUE(surface.ok());
  EXPECT_EQ((*surface)->Pixels()[5], gfx::kTransparent) << "a new surface is transparent";
}

TEST(SurfaceTest, TheBackdropBlurIsOpaqueAndKeepsFlatAreasFlat) {
  auto flat = gfx::Bitmap::Create(40, 30);
  ASSERT_TRUE(flat.ok());
  flat->Erase(0x80336699);
  ASSERT_TRUE(BlurBackBuffer(*flat, 40, 30));
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(flat->At(x, y), 0xFF336699u) << x << "," << y;

  // One column: black above, white below. The blur runs down the column only.
  auto column = gfx::Bitmap::Create(1, 40);
  ASSERT_TRUE(column.ok());
  for (int32_t y = 0; y < 40; ++y) column->At(0, y) = y < 20 ? 0xFF000000 : 0xFFFFFFFF;
  ASSERT_TRUE(BlurBackBuffer(*column, 1, 40));
  EXPECT_EQ(column->At(0, 0), 0xFF000000u);
  EXPECT_EQ(column->At(0, 39), 0xFFFFFFFFu);
  const uint32_t middle = column->At(0, 20) & 0xFF;
  EXPECT_GT(middle, 0x60u);
  EXPECT_LT(middle, 0xA0u);
  EXPECT_TRUE(BlurBackBuffer(*column, 0, 0)) << "no pixels, nothing to do";
}

}  // namespace
}  // namespace vorn::toolkit
