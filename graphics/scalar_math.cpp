#include "graphics/scalar_math.h"

namespace vorn::gfx::math {
namespace {

// Taylor series on |x| <= pi/4, where the terms left out stay below 1e-16.
double SinNear(double x) {
  const double x2 = x * x;
  return x * (1 - x2 / 6 * (1 - x2 / 20 * (1 - x2 / 42 * (1 - x2 / 72 * (1 - x2 / 110 * (1 - x2 / 156))))));
}
double CosNear(double x) {
  const double x2 = x * x;
  return 1 - x2 / 2 * (1 - x2 / 12 * (1 - x2 / 30 * (1 - x2 / 56 * (1 - x2 / 90 * (1 - x2 / 132 * (1 - x2 / 182))))));
}

}  // namespace

void SinCos(double radians, double& sine, double& cosine) {
  if (!(radians > -1e15 && radians < 1e15)) {
    sine = 0;
    cosine = 1;
    return;
  }
  // The nearest quarter turn, and what is left of the angle beyond it.
  const double quarters = Floor(radians / (kPi / 2) + 0.5);
  const double rest = radians - quarters * (kPi / 2);
  const double s = SinNear(rest), c = CosNear(rest);
  const int64_t quarter = int64_t(quarters) & 3;
  switch (quarter) {
    case 0:
      sine = s;
      cosine = c;
      break;
    case 1:
      sine = c;
      cosine = -s;
      break;
    case 2:
      sine = -s;
      cosine = -c;
      break;
    default:
      sine = -c;
      cosine = s;
      break;
  }
}

}  // namespace vorn::gfx::math
