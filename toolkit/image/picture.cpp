#include "toolkit/image/picture.h"

#include <new>

namespace vorn::toolkit {

RefPtr<CPicture> CPicture::Make(gfx::Bitmap bitmap) {
  return RefPtr<CPicture>(new (std::nothrow_t{}) CPicture(std::move(bitmap)));
}

}  // namespace vorn::toolkit
