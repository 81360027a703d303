// A 32-bit bitmap of premultiplied ARGB pixels: the target of a canvas and the source of
// blits. A bitmap either owns its pixels or borrows a buffer that its caller keeps alive (a view
// surface over toolkit heap memory, a frame buffer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/color.h"
#include "graphics/geometry.h"
#include "platform/base/result.h"

namespace vorn::gfx {

class Bitmap {
 public:
  // The largest side the layer accepts; far beyond any screen, small enough that no size
  // arithmetic on it overflows.
  static constexpr int32_t kMaxSide = 16384;

  // Owned pixels, cleared to transparent. Fails for a negative or oversized side and when memory
  // runs out; a side of 0 makes an empty bitmap.
  static Result<Bitmap> Create(int32_t width, int32_t height);
  // Borrowed pixels: `stride` is the distance between rows, in pixels.
  static Bitmap Wrap(uint32_t* pixels, int32_t width, int32_t height, int32_t stride);

  Bitmap() = default;
  Bitmap(Bitmap&&) noexcept = default;
  Bitmap& operator=(Bitmap&&) noexcept = default;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t stride() const { return stride_; }
  IRect Bounds() const { return {0, 0, width_, height_}; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  uint32_t* pixels() { return pixels_; }
  const uint32_t* pixels() const { return pixels_; }
  uint32_t* Row(int32_t y) { return pixels_ + ptrdiff_t(y) * stride_; }
  const uint32_t* Row(int32_t y) const { return pixels_ + ptrdiff_t(y) * stride_; }
  uint32_t At(int32_t x, int32_t y) const { return Row(y)[x]; }
  uint32_t& At(int32_t x, int32_t y) { return Row(y)[x]; }

  // An opaque bitmap is drawn as if every alpha were 255.
  bool opaque() const { return opaque_; }
  void SetOpaque(bool opaque) { opaque_ = opaque; }

  // Sets every pixel to the premultiplied colour, ignoring any clip.
  void Erase(Argb premultiplied);

 private:
  std::unique_ptr<uint32_t[]> owned_;
  uint32_t* pixels_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t stride_ = 0;
  bool opaque_ = false;
};

}  // namespace vorn::gfx
