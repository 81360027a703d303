#include "graphics/span_painter.h"

#include <algorithm>

#include "graphics/blend.h"

namespace vorn::gfx {

void SpanScratch::Fit(int32_t width) {
  if (colors.size() < size_t(width)) colors.resize(size_t(width));
  if (coverage.size() < size_t(width)) coverage.resize(size_t(width));
}

SpanPainter::SpanPainter(Bitmap& target, const Clip& clip, SpanScratch& scratch, Argb premultiplied)
    : target_(target), clip_(clip), scratch_(scratch), solid_(premultiplied) {
  clip_.bounds = clip_.bounds.Intersect(target.Bounds());
  scratch_.Fit(target.width());
}

SpanPainter::SpanPainter(Bitmap& target, const Clip& clip, SpanScratch& scratch, PixelSource& source, uint32_t alpha,
                         const ColorMatrix* filter)
    : target_(target), clip_(clip), scratch_(scratch), source_(&source), alpha_(alpha), filter_(filter) {
  clip_.bounds = clip_.bounds.Intersect(target.Bounds());
  scratch_.Fit(target.width());
}

bool SpanPainter::ClipRow(int32_t y, int32_t& x, int32_t& count, int32_t& skipped) const {
  if (y < clip_.bounds.y0 || y >= clip_.bounds.y1) return false;
  const int32_t from = std::max(x, clip_.bounds.x0);
  const int32_t to = std::min(x + count, clip_.bounds.x1);
  if (to <= from) return false;
  skipped = from - x;
  x = from;
  count = to - from;
  return true;
}

const uint32_t* SpanPainter::Colors(int32_t y, int32_t x, int32_t count, bool& opaque) {
  const uint32_t* colors = source_->Shade(x, y, count, scratch_.colors.data());
  opaque = source_->opaque();
  if (filter_ != nullptr) {
    uint32_t* own = scratch_.colors.data();
    if (colors != own) std::copy_n(colors, count, own);
    if (opaque) {
      for (int32_t i = 0; i < count; ++i) own[i] |= kAlphaMask;
      opaque = false;
    }
    filter_->ApplyPremultiplied(own, count);
    colors = own;
  }
  return colors;
}

void SpanPainter::BlendMasked(int32_t y, int32_t x, int32_t count, const uint8_t* coverage) {
  uint32_t* dst = target_.Row(y) + x;
  if (source_ == nullptr) {
    blend::scalar::FillRowMasked(dst, solid_, coverage, count);
    return;
  }
  bool opaque = false;
  const uint32_t* colors = Colors(y, x, count, opaque);
  uint8_t* combined = scratch_.coverage.data();
  if (coverage != combined) std::copy_n(coverage, count, combined);
  if (alpha_ != 255) {
    for (int32_t i = 0; i < count; ++i) combined[i] = blend::Coverage(combined[i], alpha_);
  }
  if (opaque) {
    uint32_t* own = scratch_.colors.data();
    for (int32_t i = 0; i < count; ++i) own[i] = colors[i] | kAlphaMask;
    colors = own;
  }
  blend::scalar::BlendRowMasked(dst, colors, combined, count);
}

void SpanPainter::Row(int32_t y, int32_t x, int32_t count, const uint8_t* coverage) {
  int32_t skipped = 0;
  if (!ClipRow(y, x, count, skipped)) return;
  coverage += skipped;
  if (clip_.mask != nullptr) {
    uint8_t* combined = scratch_.coverage.data();
    for (int32_t i = 0; i < count; ++i) combined[i] = blend::Coverage(coverage[i], clip_.mask->At(x + i, y));
    coverage = combined;
  }
  BlendMasked(y, x, count, coverage);
}

void SpanPainter::Run(int32_t y, int32_t x, int32_t count, uint8_t coverage) {
  int32_t skipped = 0;
  if (coverage == 0 || !ClipRow(y, x, count, skipped)) return;
  if (clip_.mask != nullptr) {
    uint8_t* combined = scratch_.coverage.data();
    for (int32_t i = 0; i < count; ++i) combined[i] = blend::Coverage(coverage, clip_.mask->At(x + i, y));
    BlendMasked(y, x, count, combined);
    return;
  }
  uint32_t* dst = target_.Row(y) + x;
  if (source_ == nullptr) {
    blend::sse2::FillRow(dst, count, ScaleArgb(solid_, coverage));
    return;
  }
  bool opaque = false;
  const uint32_t* colors = Colors(y, x, count, opaque);
  const uint32_t factor = blend::Coverage(coverage, alpha_);
  if (opaque) {
    blend::sse2::BlendOpaqueRow(dst, colors, count, factor);
  } else {
    blend::sse2::BlendRow(dst, colors, count, factor);
  }
}

void SpanPainter::PaintMask(const CoverageMask& mask) {
  const IRect& b = mask.bounds();
  for (int32_t y = b.y0; y < b.y1; ++y) Row(y, b.x0, b.width(), mask.Row(y));
}

}  // namespace vorn::gfx
