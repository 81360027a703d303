#include "toolkit/surface/backdrop_blur.h"

#include <algorithm>
#include <memory>
#include <new>

#include "graphics/color.h"

namespace vorn::toolkit {
namespace {

constexpr int32_t kTaps = 2 * kBackdropBlurRadius + 1;
constexpr int kRedShift = 16;
constexpr int kGreenShift = 8;
constexpr uint32_t kChannel = 0xFF;

struct Sums {
  uint32_t red = 0;
  uint32_t green = 0;
  uint32_t blue = 0;

  void Add(uint32_t pixel) {
    red += (pixel >> kRedShift) & kChannel;
    green += (pixel >> kGreenShift) & kChannel;
    blue += pixel & kChannel;
  }
  void Remove(uint32_t pixel) {
    red -= (pixel >> kRedShift) & kChannel;
    green -= (pixel >> kGreenShift) & kChannel;
    blue -= pixel & kChannel;
  }
  uint32_t Average() const {
    return gfx::kAlphaMask | (red / kTaps) << kRedShift | (green / kTaps) << kGreenShift | blue / kTaps;
  }
};

// One pass of the box blur along a line of `count` pixels, read `inStep` apart and written
// `outStep` apart; samples past the ends repeat the end pixels.
void BlurLine(const uint32_t* in, ptrdiff_t inStep, uint32_t* out, ptrdiff_t outStep, int32_t count) {
  auto at = [&](int32_t i) { return in[ptrdiff_t(std::clamp(i, 0, count - 1)) * inStep]; };
  Sums sums;
  for (int32_t i = -kBackdropBlurRadius; i <= kBackdropBlurRadius; ++i) sums.Add(at(i));
  for (int32_t i = 0; i < count; ++i) {
    out[ptrdiff_t(i) * outStep] = sums.Average();
    sums.Add(at(i + kBackdropBlurRadius + 1));
    sums.Remove(at(i - kBackdropBlurRadius));
  }
}

}  // namespace

bool BlurBackBuffer(gfx::Bitmap& bitmap, int32_t width, int32_t height) {
  width = std::min(width, bitmap.width());
  height = std::min(height, bitmap.height());
  if (width <= 0 || height <= 0) return true;
  // The horizontal pass's averages, one packed pixel each.
  std::unique_ptr<uint32_t[]> plane(new (std::nothrow_t{}) uint32_t[size_t(width) * size_t(height)]);
  if (!plane) return false;
  for (int32_t y = 0; y < height; ++y) BlurLine(bitmap.Row(y), 1, plane.get() + ptrdiff_t(y) * width, 1, width);
  for (int32_t x = 0; x < width; ++x) BlurLine(plane.get() + x, width, bitmap.Row(0) + x, bitmap.stride(), height);
  return true;
}

}  // namespace vorn::toolkit
