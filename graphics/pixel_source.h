// Where the colours of a draw come from when they are not one solid colour: a gradient or the
// pixels of a bitmap, asked for one row piece at a time in device coordinates.
#pragma once

#include <cstdint>

namespace vorn::gfx {

class PixelSource {
 public:
  virtual ~PixelSource() = default;
  // Premultiplied colours of `count` device pixels from (x, y). Returns `scratch`, filled, or a
  // pointer into the source's own pixels when they can be used as they are.
  virtual const uint32_t* Shade(int32_t x, int32_t y, int32_t count, uint32_t* scratch) = 0;
  // The colours are to be taken as fully opaque, whatever their alpha bytes say.
  virtual bool opaque() const { return false; }
};

}  // namespace vorn::gfx
