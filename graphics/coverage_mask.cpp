#include "graphics/coverage_mask.h"

#include <algorithm>

namespace vorn::gfx {

void CoverageMask::Reset(const IRect& bounds) {
  bounds_ = bounds.IsEmpty() ? IRect{} : bounds;
  data_.assign(size_t(bounds_.width()) * size_t(bounds_.height()), 0);
}

void CoverageMask::Accumulate(int32_t y, int32_t x, int32_t count, const uint8_t* coverage) {
  if (y < bounds_.y0 || y >= bounds_.y1) return;
  const int32_t from = std::max(x, bounds_.x0);
  const int32_t to = std::min(x + count, bounds_.x1);
  uint8_t* row = Row(y);
  for (int32_t i = from; i < to; ++i) {
    uint8_t& cell = row[i - bounds_.x0];
    cell = std::max(cell, coverage[i - x]);
  }
}

void CoverageMask::AccumulateRun(int32_t y, int32_t x, int32_t count, uint8_t coverage) {
  if (y < bounds_.y0 || y >= bounds_.y1) return;
  const int32_t from = std::max(x, bounds_.x0);
  const int32_t to = std::min(x + count, bounds_.x1);
  uint8_t* row = Row(y);
  for (int32_t i = from; i < to; ++i) {
    uint8_t& cell = row[i - bounds_.x0];
    cell = std::max(cell, coverage);
  }
}

}  // namespace vorn::gfx
