/*
 * Blurs a coverage mask with three box passes along every row and then every column. The
 * constructor turns the radius into box radii and their sum, the margin; Apply grows the mask by
 * that margin, runs BlurLine both ways and then combines the result with the original shape as the
 * style asks.
 */
#include "graphics/blur_mask.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "graphics/color.h"
#include "graphics/scalar_math.h"

namespace vorn::gfx {
namespace {

constexpr float kSigmaPerRadius = 0.57735f;
constexpr float kSigmaBase = 0.5f;
// A blur wider than this many pixels each way is not needed by anything on a screen.
constexpr int32_t kMaxMargin = 256;

}  // namespace

BlurMask::BlurMask(float radius, BlurStyle style) : radius_(radius), style_(style) {
  // Written as a negation so that NaN returns here too, leaving all box radii and the margin at 0.
  if (!(radius > 0)) return;
  // Three boxes whose combined variance matches sigma^2: widths wl and wl + 2, odd.
  const double sigma = kSigmaPerRadius * radius + kSigmaBase;
  const double ideal = math::Sqrt(12.0 * sigma * sigma / kPasses + 1.0);
  int lower = int(math::Floor(ideal));
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  // m is how many of the passes take the lower width. Radius 10 gives sigma 6.27 and ideal 12.59,
  // so the widths are 11 and 13; m is about 0.66, rounded to 1. The box radii become 5, 6 and 6,
  // the margin 17.
  const double m =
      (12.0 * sigma * sigma - kPasses * lower * lower - 4.0 * kPasses * lower - 3.0 * kPasses) / (-4.0 * lower - 4.0);
  const int lowerCount = int(math::Round(m));
  for (int i = 0; i < kPasses; ++i) {
    boxRadius_[i] = ((i < lowerCount ? lower : upper) - 1) / 2;
    margin_ += boxRadius_[i];
  }
  if (margin_ > kMaxMargin) {
    // Integer division makes each radius 85 and the margin 255, keeping the margin equal to the
    // sum of the radii.
    for (int32_t& r : boxRadius_) r = kMaxMargin / kPasses;
    margin_ = kMaxMargin / kPasses * kPasses;
  }
}

// Box passes over one line of the mask, `step` bytes between its pixels; what lies beyond the
// line counts as 0, which the margin makes true.
void BlurMask::BlurLine(uint8_t* line, int32_t count, int32_t step, uint8_t* scratch) const {
  // scratch must hold 2 x count bytes: the passes swap between its halves, so none overwrites its
  // own input.
  for (int32_t i = 0; i < count; ++i) scratch[i] = line[ptrdiff_t(i) * step];
  uint8_t* from = scratch;
  uint8_t* to = scratch + count;
  for (int32_t r : boxRadius_) {
    if (r == 0) continue;
    const uint32_t width = uint32_t(2 * r + 1);
    uint32_t sum = 0;
    for (int32_t i = 0; i < r && i < count; ++i) sum += from[i];
    for (int32_t i = 0; i < count; ++i) {
      // sum slides along the line, gaining the pixel at i + r before the write and losing the one
      // at i - r after it, so the cost does not depend on r.
      if (i + r < count) sum += from[i + r];
      to[i] = uint8_t((sum + width / 2) / width);
      if (i - r >= 0) sum -= from[i - r];
    }
    std::swap(from, to);
  }
  for (int32_t i = 0; i < count; ++i) line[ptrdiff_t(i) * step] = from[i];
}

// shape and out must be different masks, since shape is still read after out is reset.
void BlurMask::Apply(const CoverageMask& shape, CoverageMask& out) const {
  const IRect bounds = shape.bounds().Outset(margin_);
  out.Reset(bounds);
  if (shape.empty()) return;
  const IRect& s = shape.bounds();
  for (int32_t y = s.y0; y < s.y1; ++y) std::copy_n(shape.Row(y), s.width(), out.Row(y) + (s.x0 - bounds.x0));
  if (margin_ > 0) {
    const int32_t w = bounds.width(), h = bounds.height();
    std::vector<uint8_t> scratch(size_t(std::max(w, h)) * 2);
    for (int32_t y = bounds.y0; y < bounds.y1; ++y) BlurLine(out.Row(y), w, 1, scratch.data());
    // A column is a line whose pixels are w bytes apart, the width of one row of out.
    for (int32_t x = 0; x < w; ++x) BlurLine(out.Row(bounds.y0) + x, h, w, scratch.data());
  }
  if (style_ == BlurStyle::kNormal) return;
  for (int32_t y = bounds.y0; y < bounds.y1; ++y) {
    uint8_t* row = out.Row(y);
    for (int32_t x = bounds.x0; x < bounds.x1; ++x) {
      const uint32_t inside = shape.At(x, y);
      uint8_t& blurred = row[x - bounds.x0];
      switch (style_) {
        // Cannot pass 255: the blur only fills the share the shape leaves. Inside 200 and blurred
        // 255 give 200 + 55.
        case BlurStyle::kSolid: blurred = uint8_t(inside + MulDiv255(blurred, 255 - inside)); break;
        case BlurStyle::kOuter: blurred = uint8_t(MulDiv255(blurred, 255 - inside)); break;
        case BlurStyle::kInner: blurred = uint8_t(MulDiv255(blurred, inside)); break;
        case BlurStyle::kNormal: break;
      }
    }
  }
}

}  // namespace vorn::gfx
