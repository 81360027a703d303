// Where a rasterizer sends the coverage of the shape it scans, one row piece at a time, top to
// bottom: into a mask, or straight on to be blended.
#pragma once

#include <cstdint>

namespace vorn::gfx {

class CoverageSink {
 public:
  virtual ~CoverageSink() = default;
  // `count` pixels from (x, y), each with its own coverage.
  virtual void Row(int32_t y, int32_t x, int32_t count, const uint8_t* coverage) = 0;
  // `count` pixels from (x, y), all with the same coverage.
  virtual void Run(int32_t y, int32_t x, int32_t count, uint8_t coverage) = 0;
};

}  // namespace vorn::gfx
