#include "graphics/color_matrix.h"

#include <algorithm>

#include "graphics/scalar_math.h"

namespace vorn::gfx {

ColorMatrix::ColorMatrix(const float (&values)[kRows * kColumns]) {
  std::copy(std::begin(values), std::end(values), m_.begin());
}

ColorMatrix ColorMatrix::Identity() {
  Values v{};
  for (int row = 0; row < kRows; ++row) v[size_t(row) * kColumns + size_t(row)] = 1;
  return ColorMatrix(v);
}

Argb ColorMatrix::Apply(Argb color) const {
  const float in[4] = {float(RedOf(color)), float(GreenOf(color)), float(BlueOf(color)), float(AlphaOf(color))};
  uint32_t out[4];
  for (int row = 0; row < kRows; ++row) {
    const float* f = &m_[size_t(row) * kColumns];
    const float v = f[0] * in[0] + f[1] * in[1] + f[2] * in[2] + f[3] * in[3] + f[4];
    out[row] = uint32_t(std::clamp(math::Round(v), 0, 255));
  }
  return MakeArgb(out[3], out[0], out[1], out[2]);
}

void ColorMatrix::ApplyPremultiplied(uint32_t* pixels, int count) const {
  uint32_t lastIn = 0, lastOut = 0;
  bool haveLast = false;
  for (int i = 0; i < count; ++i) {
    // Pictures repeat colours along a row: reuse the last answer.
    if (!haveLast || pixels[i] != lastIn) {
      lastIn = pixels[i];
      lastOut = Premultiply(Apply(Unpremultiply(lastIn)));
      haveLast = true;
    }
    pixels[i] = lastOut;
  }
}

}  // namespace vorn::gfx
