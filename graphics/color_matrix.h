// A colour-matrix filter: 4 rows (red, green, blue, alpha) of 5 factors (red, green, blue,
// alpha, offset) applied to a colour before it is blended:
//   R' = m[0] R + m[1] G + m[2] B + m[3] A + m[4]   (and likewise for G', B', A')
// on channels in 0..255, offsets in the same units. The filter works on colours as they are,
// not premultiplied; results are clamped to 0..255.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/color.h"

namespace vorn::gfx {

class ColorMatrix {
 public:
  static constexpr int kRows = 4;
  static constexpr int kColumns = 5;
  using Values = std::array<float, kRows * kColumns>;

  ColorMatrix() = default;
  explicit ColorMatrix(const Values& values) : m_(values) {}
  explicit ColorMatrix(const float (&values)[kRows * kColumns]);
  static ColorMatrix Identity();

  const Values& values() const { return m_; }

  // Filters a colour given as it is.
  Argb Apply(Argb color) const;
  // Filters premultiplied pixels in place.
  void ApplyPremultiplied(uint32_t* pixels, int count) const;

 private:
  Values m_{};
};

}  // namespace vorn::gfx
