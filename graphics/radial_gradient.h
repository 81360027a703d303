// A two-stop radial gradient shader: `inner` at the centre, `outer` at the radius and beyond,
// interpolated by distance in user coordinates. Colours are interpolated as they are and then
// premultiplied, so a stop of transparent black darkens the way towards it while a stop of the
// same colour with alpha 0 only fades.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/color.h"
#include "graphics/geometry.h"
#include "graphics/matrix.h"
#include "graphics/pixel_source.h"

namespace vorn::gfx {

class RadialGradient {
 public:
  RadialGradient(PointF centre, float radius, Argb inner, Argb outer);

  PointF centre() const { return centre_; }
  float radius() const { return radius_; }

  // Premultiplied colour at distance fraction t (0 centre, 1 radius).
  Argb ColorAt(float t) const;

  // Premultiplied colours of `count` device pixels from (x, y), whose centres `deviceToUser`
  // maps into the gradient's coordinates.
  void Shade(const Matrix& deviceToUser, int32_t x, int32_t y, int32_t count, uint32_t* out) const;

 private:
  static constexpr int kSteps = 256;

  PointF centre_;
  float radius_;
  std::array<uint32_t, kSteps> table_;
};

// A gradient as the pixel source of one draw, seen through the canvas's transform.
class GradientShading : public PixelSource {
 public:
  GradientShading(const RadialGradient& gradient, const Matrix& deviceToUser)
      : gradient_(gradient), deviceToUser_(deviceToUser) {}
  const uint32_t* Shade(int32_t x, int32_t y, int32_t count, uint32_t* scratch) override {
    gradient_.Shade(deviceToUser_, x, y, count, scratch);
    return scratch;
  }

 private:
  const RadialGradient& gradient_;
  Matrix deviceToUser_;
};

}  // namespace vorn::gfx
