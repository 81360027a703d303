// The layer's own arithmetic against the host's C library.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/scalar_math.h"

namespace vorn::gfx {
namespace {

TEST(ScalarMathTest, SineAndCosineOverManyTurns) {
  // Covers a little over six turns each way. The angle is computed from the step number, not by
  // repeated adding, so rounding errors do not build up over the 4625 steps.
  constexpr double kFirst = -40.0, kLast = 40.0, kStep = 0.0173;
  for (int step = 0; kFirst + step * kStep <= kLast; ++step) {
    const double angle = kFirst + step * kStep;
    double s, c;
    math::SinCos(angle, s, c);
    ASSERT_NEAR(s, std::sin(angle), 1e-13) << angle;
    ASSERT_NEAR(c, std::cos(angle), 1e-13) << angle;
  }
}

TEST(ScalarMathTest, FloorCeilAndRound) {
  struct Case {
    float v, floor, ceil;
    // Halves round upwards, not away from zero: 2.5 gives 3 but -2.5 gives -2.
    int32_t round;
  } cases[] = {
      {0, 0, 0, 0}, {2.5f, 2, 3, 3},  {-2.5f, -3, -2, -2},          {-0.25f, -1, -0, 0},
      {7, 7, 7, 7}, {-7, -7, -7, -7}, {1e7f, 1e7f, 1e7f, 10000000}, {-1e9f, -1e9f, -1e9f, -1000000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(math::Floor(c.v), c.floor) << c.v;
    EXPECT_EQ(math::Ceil(c.v), c.ceil) << c.v;
    EXPECT_EQ(math::Round(c.v), c.round) << c.v;
  }
  EXPECT_EQ(math::Floor(-3.75), -4.0);
  // The limit is 2^31 - 128, the largest float below 2^31. NaN is expected to land on the negative
  // limit.
  EXPECT_EQ(math::Round(1e20), 2147483520);  // held inside int32_t
  EXPECT_EQ(math::Round(std::nan("")), -2147483520);
  EXPECT_FLOAT_EQ(math::Hypot(3, 4), 5);
  EXPECT_DOUBLE_EQ(math::Sqrt(2.0), std::sqrt(2.0));
}

}  // namespace
}  // namespace vorn::gfx
