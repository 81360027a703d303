/*
 * Mixes the two stops once into a table of premultiplied colours, then shades a row by looking up
 * each pixel centre's distance from the gradient's centre.
 */
#include "graphics/radial_gradient.h"

#include <algorithm>

#include "graphics/scalar_math.h"

namespace vorn::gfx {

RadialGradient::RadialGradient(PointF centre, float radius, Argb inner, Argb outer) : centre_(centre), radius_(radius) {
  for (int i = 0; i < kSteps; ++i) {
    auto mix = [i](uint32_t a, uint32_t b) {
      // Half the divisor is added to round to nearest: from 0 to 100, step 2 is (200 + 127) / 255
      // = 1.
      return (a * uint32_t(kSteps - 1 - i) + b * uint32_t(i) + (kSteps - 1) / 2) / (kSteps - 1);
    };
    const Argb c = MakeArgb(mix(AlphaOf(inner), AlphaOf(outer)), mix(RedOf(inner), RedOf(outer)),
                            mix(GreenOf(inner), GreenOf(outer)), mix(BlueOf(inner), BlueOf(outer)));
    table_[size_t(i)] = Premultiply(c);
  }
}

Argb RadialGradient::ColorAt(float t) const {
  // Negated so that a NaN also ends here and never becomes an index.
  if (!(t > 0)) return table_.front();
  if (t >= 1) return table_.back();
  return table_[size_t(t * float(kSteps - 1) + 0.5f)];  // NOLINT(bugprone-incorrect-roundings): t > 0
}

void RadialGradient::Shade(const Matrix& deviceToUser, int32_t x, int32_t y, int32_t count, uint32_t* out) const {
  const float scale = radius_ > 0 ? 1.0f / radius_ : 0.0f;
  PointF p = deviceToUser.Map({float(x) + 0.5f, float(y) + 0.5f});
  for (int32_t i = 0; i < count; ++i) {
    if (radius_ > 0) {
      out[i] = ColorAt(math::Hypot(p.x - centre_.x, p.y - centre_.y) * scale);
    } else {
      out[i] = table_.back();
    }
    // One device pixel to the right adds the matrix's first column, which saves a full Map per
    // pixel.
    p.x += deviceToUser.sx;
    p.y += deviceToUser.ky;
  }
}

}  // namespace vorn::gfx
