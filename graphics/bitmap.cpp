/*
 * Makes bitmaps that own cleared memory or view a caller's buffer. Both kinds keep their address
 * in pixels_, so Row, At and Erase treat them alike.
 */
#include "graphics/bitmap.h"

#include <algorithm>
#include <new>

namespace vorn::gfx {

Result<Bitmap> Bitmap::Create(int32_t width, int32_t height) {
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return Fail(status::kInvalidParameter);
  Bitmap bitmap;
  bitmap.width_ = width;
  bitmap.height_ = height;
  bitmap.stride_ = width;
  const size_t count = size_t(width) * size_t(height);
  // With a side of 0 nothing is allocated and pixels_ stays null.
  if (count != 0) {
    // A nothrow_t of its own: the firmware runtime has no std::nothrow object.
    bitmap.owned_.reset(new (std::nothrow_t{}) uint32_t[count]());
    if (!bitmap.owned_) return Fail(status::kOutOfResources);
    bitmap.pixels_ = bitmap.owned_.get();
  }
  return bitmap;
}

Bitmap Bitmap::Wrap(uint32_t* pixels, int32_t width, int32_t height, int32_t stride) {
  Bitmap bitmap;
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < width) return bitmap;
  bitmap.pixels_ = pixels;
  bitmap.width_ = width;
  bitmap.height_ = height;
  bitmap.stride_ = stride;
  return bitmap;
}

void Bitmap::Erase(Argb premultiplied) {
  // Goes row by row because stride_ may exceed width_, and the gap belongs to the buffer's owner.
  for (int32_t y = 0; y < height_; ++y) std::fill_n(Row(y), width_, premultiplied);
}

}  // namespace vorn::gfx
