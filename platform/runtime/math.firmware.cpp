// The few functions of the C maths library that libpng's gamma handling uses.
#include <cstdint>
#include <cstring>

namespace {

constexpr int kMantissaBits = 52;
constexpr int kExponentBias = 1023;
constexpr uint64_t kExponentMask = 0x7FFull << kMantissaBits;
constexpr uint64_t kMantissaMask = (uint64_t{1} << kMantissaBits) - 1;

uint64_t Bits(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}
double FromBits(uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}
int Exponent(double x) { return int((Bits(x) & kExponentMask) >> kMantissaBits) - kExponentBias; }

// x truncated towards zero, for any finite or infinite x.
double Truncate(double x) {
  const int e = Exponent(x);
  if (e >= kMantissaBits) return x;                                        // already whole, or infinite, or NaN
  if (e < 0) return FromBits(Bits(x) & ~(kExponentMask | kMantissaMask));  // ±0
  return FromBits(Bits(x) & ~(kMantissaMask >> e));
}

bool IsWhole(double x) { return Truncate(x) == x; }

// 2^f for f in [-1, 1], by the x87 unit.
double Exp2Fraction(double f) {
  double result;
  asm("f2xm1" : "=t"(result) : "0"(f));
  return result + 1.0;
}

// value * 2^n, in steps that each stay within the exponent range.
double Scale(double value, int64_t n) {
  constexpr int kStep = 1000;
  for (; n > kStep; n -= kStep) value *= FromBits(uint64_t(kExponentBias + kStep) << kMantissaBits);
  for (; n < -kStep; n += kStep) value *= FromBits(uint64_t(kExponentBias - kStep) << kMantissaBits);
  return value * FromBits(uint64_t(kExponentBias + n) << kMantissaBits);
}

double Exp2(double y) {
  constexpr double kBeyondRange = 2200.0;  // 2^y is infinite or zero past here
  if (y > kBeyondRange) return 1.0 / 0.0;
  if (y < -kBeyondRange) return 0.0;
  const double whole = Truncate(y);
  return Scale(Exp2Fraction(y - whole), int64_t(whole));
}

double Log2(double x) {
  double result;
  asm("fld1\n\tfxch\n\tfyl2x" : "=t"(result) : "0"(x));
  return result;
}

}  // namespace

extern "C" {

double floor(double x) {
  const double t = Truncate(x);
  return t > x ? t - 1.0 : t;
}

double modf(double x, double* whole) {
  *whole = Truncate(x);
  return x - *whole;
}

double frexp(double x, int* exponent) {
  *exponent = 0;
  if (x == 0.0 || Exponent(x) == kExponentBias + 1) return x;  // zero, infinity, NaN
  int e = Exponent(x);
  if (e == -kExponentBias) {  // subnormal: scale into the normal range first
    x *= FromBits(uint64_t(kExponentBias + 64) << kMantissaBits);
    e = Exponent(x) - 64;
  }
  *exponent = e + 1;
  return FromBits((Bits(x) & ~kExponentMask) | (uint64_t(kExponentBias - 1) << kMantissaBits));
}

double pow(double x, double y) {
  if (y == 0.0 || x == 1.0) return 1.0;
  if (x != x || y != y) return x + y;  // NaN
  if (x == 0.0) return y > 0.0 ? 0.0 : 1.0 / 0.0;
  if (x > 0.0) return Exp2(y * Log2(x));
  if (!IsWhole(y)) return 0.0 / 0.0;
  const double magnitude = Exp2(y * Log2(-x));
  return IsWhole(y / 2.0) ? magnitude : -magnitude;
}

}  // extern "C"
