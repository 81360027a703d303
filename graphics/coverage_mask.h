// An 8-bit coverage mask over a rectangle of device pixels: the shape of a clip, a glyph run or
// a shape on its way through a blur. 0 is outside, 255 fully inside.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/coverage_sink.h"
#include "graphics/geometry.h"

namespace vorn::gfx {

class CoverageMask {
 public:
  CoverageMask() = default;
  explicit CoverageMask(const IRect& bounds) { Reset(bounds); }

  // Covers `bounds` (empty rectangles hold nothing), cleared to 0.
  void Reset(const IRect& bounds);

  const IRect& bounds() const { return bounds_; }
  bool empty() const { return bounds_.IsEmpty(); }
  uint8_t* Row(int32_t y) { return data_.data() + size_t(y - bounds_.y0) * size_t(bounds_.width()); }
  const uint8_t* Row(int32_t y) const { return data_.data() + size_t(y - bounds_.y0) * size_t(bounds_.width()); }
  // Coverage at a device pixel; 0 outside the bounds.
  uint8_t At(int32_t x, int32_t y) const { return bounds_.Contains(x, y) ? Row(y)[x - bounds_.x0] : 0; }

  // Takes the larger coverage at each pixel of a row of `count` values starting at (x, y); the
  // part outside the bounds is dropped.
  void Accumulate(int32_t y, int32_t x, int32_t count, const uint8_t* coverage);
  void AccumulateRun(int32_t y, int32_t x, int32_t count, uint8_t coverage);

 private:
  IRect bounds_;
  std::vector<uint8_t> data_;
};

// A sink that gathers coverage into a mask.
class MaskWriter : public CoverageSink {
 public:
  explicit MaskWriter(CoverageMask& mask) : mask_(mask) {}
  void Row(int32_t y, int32_t x, int32_t count, const uint8_t* coverage) override {
    mask_.Accumulate(y, x, count, coverage);
  }
  void Run(int32_t y, int32_t x, int32_t count, uint8_t coverage) override {
    mask_.AccumulateRun(y, x, count, coverage);
  }

 private:
  CoverageMask& mask_;
};

}  // namespace vorn::gfx
