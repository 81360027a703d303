// The end of every draw: takes coverage rows from a rasterizer, a glyph or a mask, limits them
// to the canvas's clip (its bounds and its coverage mask), takes the colours from a solid colour
// or a pixel source, applies the colour filter and alpha, and blends source-over into the target.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/color_matrix.h"
#include "graphics/coverage_mask.h"
#include "graphics/coverage_sink.h"
#include "graphics/pixel_source.h"

namespace vorn::gfx {

struct Clip {
  IRect bounds;
  const CoverageMask* mask = nullptr;  // null: all of `bounds`
};

// Row buffers a painter works in, kept by the canvas so that draws do not allocate.
struct SpanScratch {
  std::vector<uint32_t> colors;
  std::vector<uint8_t> coverage;
  void Fit(int32_t width);
};

class SpanPainter : public CoverageSink {
 public:
  // One premultiplied colour.
  SpanPainter(Bitmap& target, const Clip& clip, SpanScratch& scratch, Argb premultiplied);
  // Colours from `source`, filtered, then scaled by `alpha`.
  SpanPainter(Bitmap& target, const Clip& clip, SpanScratch& scratch, PixelSource& source, uint32_t alpha,
              const ColorMatrix* filter);

  void Row(int32_t y, int32_t x, int32_t count, const uint8_t* coverage) override;
  void Run(int32_t y, int32_t x, int32_t count, uint8_t coverage) override;

  // Every pixel of a mask.
  void PaintMask(const CoverageMask& mask);

 private:
  // Narrows a row piece to the clip bounds; false when nothing is left.
  bool ClipRow(int32_t y, int32_t& x, int32_t& count, int32_t& skipped) const;
  const uint32_t* Colors(int32_t y, int32_t x, int32_t count, bool& opaque);
  void BlendMasked(int32_t y, int32_t x, int32_t count, const uint8_t* coverage);

  Bitmap& target_;
  Clip clip_;
  SpanScratch& scratch_;
  Argb solid_ = 0;
  PixelSource* source_ = nullptr;
  uint32_t alpha_ = 255;
  const ColorMatrix* filter_ = nullptr;
};

}  // namespace vorn::gfx
