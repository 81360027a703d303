// A blur mask filter: the coverage of whatever a paint draws is blurred before it is blended,
// for shadows and glows. The blur is Gaussian-like (three box passes each way) with a standard
// deviation of 0.57735 x radius + 0.5; the style says what is kept of the blurred mask.
#pragma once

#include <cstdint>

#include "graphics/coverage_mask.h"

namespace vorn::gfx {

enum class BlurStyle : uint8_t {
  kNormal = 0,  // the blurred shape, inside and out
  kSolid = 1,   // the shape itself, with the blur around it
  kOuter = 2,   // only the blur outside the shape
  kInner = 3,   // only the blur inside the shape
};

class BlurMask {
 public:
  BlurMask(float radius, BlurStyle style);

  float radius() const { return radius_; }
  BlurStyle style() const { return style_; }
  // How far, in device pixels, the blur spreads beyond the shape.
  int32_t Margin() const { return margin_; }

  // The filtered coverage of `shape`, over its bounds grown by Margin().
  void Apply(const CoverageMask& shape, CoverageMask& out) const;

 private:
  static constexpr int kPasses = 3;

  void BlurLine(uint8_t* line, int32_t count, int32_t step, uint8_t* scratch) const;

  float radius_;
  BlurStyle style_;
  int32_t boxRadius_[kPasses] = {};
  int32_t margin_ = 0;
};

}  // namespace vorn::gfx
