// The arithmetic of the raster layer written out, so that it never calls a C math library: the
// firmware has none. Square roots use the SSE instruction; sine and cosine are polynomials.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace vorn::gfx::math {

inline constexpr double kPi = 3.14159265358979323846;

// Floats of this size and above are whole numbers already (and so is NaN, for our purposes).
inline float Floor(float v) {
  if (!(v > -8388608.0f && v < 8388608.0f)) return v;
  const float t = float(int32_t(v));
  return t > v ? t - 1 : t;
}
inline float Ceil(float v) {
  if (!(v > -8388608.0f && v < 8388608.0f)) return v;
  const float t = float(int32_t(v));
  return t < v ? t + 1 : t;
}
inline double Floor(double v) {
  if (!(v > -4.5e15 && v < 4.5e15)) return v;
  const double t = double(int64_t(v));
  return t > v ? t - 1 : t;
}

// Nearest whole number, halves rounded up, held inside the range of int32_t.
inline int32_t Round(double v) {
  constexpr double kLimit = 2147483520.0;
  if (!(v > -kLimit)) return -int32_t(kLimit);
  if (!(v < kLimit)) return int32_t(kLimit);
  return int32_t(Floor(v + 0.5));
}

inline float Sqrt(float v) { return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(v))); }
inline double Sqrt(double v) { return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(v))); }
inline float Hypot(float x, float y) { return Sqrt(x * x + y * y); }

// Sine and cosine of any angle in radians, to about 1e-15.
void SinCos(double radians, double& sine, double& cosine);

}  // namespace vorn::gfx::math
