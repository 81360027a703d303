// A decoded picture: a bitmap shared, by reference count, between the image cache and the views
// that show it. A picture that the cache replaces lives on for as long as a view still shows it.
#pragma once

#include <cstdint>
#include <utility>

#include "graphics/bitmap.h"
#include "toolkit/base/ref_ptr.h"

namespace vorn::toolkit {

class CPicture {
 public:
  // Null when memory runs out.
  static RefPtr<CPicture> Make(gfx::Bitmap bitmap);
  CPicture(const CPicture&) = delete;
  CPicture& operator=(const CPicture&) = delete;

  const gfx::Bitmap& Bitmap() const { return bitmap_; }
  int32_t Width() const { return bitmap_.width(); }
  int32_t Height() const { return bitmap_.height(); }

  void AddRef() { ++refCount_; }
  void Release() {
    if (--refCount_ == 0) delete this;
  }
  int32_t RefCount() const { return refCount_; }

 private:
  explicit CPicture(gfx::Bitmap bitmap) : bitmap_(std::move(bitmap)) {}
  ~CPicture() = default;

  gfx::Bitmap bitmap_;
  int32_t refCount_ = 0;
};

}  // namespace vorn::toolkit
