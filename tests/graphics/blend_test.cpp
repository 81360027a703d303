// Premultiplied source-over arithmetic, and the SSE2 rows against the plain ones.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "graphics/blend.h"
#include "graphics/color.h"

namespace vorn::gfx {
namespace {

TEST(BlendTest, MulDiv255RoundsToNearestForEveryPair) {
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t b = 0; b < 256; ++b)
      ASSERT_EQ(MulDiv255(a, b), uint32_t(std::lround(a * b / 255.0))) << a << " " << b;
  }
}

TEST(BlendTest, SourceOverOfPremultipliedPixels) {
  struct Case {
    Argb dst, src, expected;
  } cases[] = {
      {0xFF102030, 0xFFA0B0C0, 0xFFA0B0C0},  // opaque source replaces
      {0xFF102030, 0x00000000, 0xFF102030},  // empty source keeps
      {0x00000000, 0x80402010, 0x80402010},  // onto transparent: the source
      // half-transparent white over opaque black: 128 + 0, alpha 255
      {0xFF000000, 0x80808080, 0xFF808080},
      // 50% red over opaque blue: red 128, blue 255 x 127/255 = 127
      {0xFF0000FF, 0x80800000, 0xFF80007F},
      // translucent over translucent: alpha 64 + 128 x 191/255 = 64 + 96 = 160
      {0x80008000, 0x40400000, 0xA0406000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(blend::SourceOver(c.dst, c.src), c.expected) << std::hex << c.dst << " " << c.src;
}

TEST(BlendTest, PremultiplyAndBack) {
  EXPECT_EQ(Premultiply(0x80FF8000), 0x80804000u);
  EXPECT_EQ(Premultiply(0x00FFFFFF), 0x00000000u);
  EXPECT_EQ(Premultiply(0xFF123456), 0xFF123456u);
  EXPECT_EQ(Unpremultiply(0x80804000), 0x80FF8000u);
  EXPECT_EQ(Unpremultiply(0x00000000), 0x00000000u);
}

// Random pixels, many not validly premultiplied, over lengths that exercise the 4-pixel steps
// and the tails; opaque and empty pixels are mixed in to reach the shortcuts.
class Sse2MatchesScalar : public ::testing::Test {
 protected:
  std::vector<uint32_t> RandomPixels(size_t n) {
    std::vector<uint32_t> out(n);
    for (uint32_t& p : out) {
      switch (rng_() % 4) {
        case 0: p = 0; break;
        case 1: p = rng_() | 0xFF000000; break;
        case 2: p = Premultiply(rng_()); break;
        default: p = rng_(); break;
      }
    }
    // Runs of four opaque or empty pixels, so whole SSE2 steps take their shortcuts.
    for (size_t i = 0; i + 8 <= n; i += 24) {
      std::fill_n(out.begin() + i, 4, 0u);
      std::fill_n(out.begin() + i + 4, 4, 0xFF336699u);
    }
    return out;
  }
  std::mt19937 rng_{20240601};
};

TEST_F(Sse2MatchesScalar, BlendRows) {
  for (int round = 0; round < 200; ++round) {
    const int count = int(rng_() % 70);
    const uint32_t alpha = round % 3 == 0 ? 255 : rng_() % 256;
    const auto src = RandomPixels(size_t(count));
    auto plain = RandomPixels(size_t(count));
    auto fast = plain;
    blend::scalar::BlendRow(plain.data(), src.data(), count, alpha);
    blend::sse2::BlendRow(fast.data(), src.data(), count, alpha);
    ASSERT_EQ(plain, fast) << "count " << count << " alpha " << alpha;

    auto plainOpaque = RandomPixels(size_t(count));
    auto fastOpaque = plainOpaque;
    blend::scalar::BlendOpaqueRow(plainOpaque.data(), src.data(), count, alpha);
    blend::sse2::BlendOpaqueRow(fastOpaque.data(), src.data(), count, alpha);
    ASSERT_EQ(plainOpaque, fastOpaque) << "count " << count << " alpha " << alpha;
  }
}

TEST_F(Sse2MatchesScalar, FillRows) {
  for (int round = 0; round < 200; ++round) {
    const int count = int(rng_() % 70);
    const uint32_t color = round % 5 == 0 ? 0 : round % 5 == 1 ? (rng_() | 0xFF000000) : rng_();
    auto plain = RandomPixels(size_t(count));
    auto fast = plain;
    blend::scalar::FillRow(plain.data(), count, color);
    blend::sse2::FillRow(fast.data(), count, color);
    ASSERT_EQ(plain, fast) << "count " << count << " colour " << std::hex << color;
  }
}

}  // namespace
}  // namespace vorn::gfx
