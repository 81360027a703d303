#include "toolkit/surface/offscreen_surface.h"

#include <new>

namespace vorn::toolkit {

Result<std::unique_ptr<COffscreenSurface>> COffscreenSurface::Create(int32_t width, int32_t height) {
  auto bitmap = TRY(gfx::Bitmap::Create(width, height));
  std::unique_ptr<COffscreenSurface> surface(new (std::nothrow_t{}) COffscreenSurface(std::move(bitmap)));
  if (!surface || !surface->canvas_) return Fail(status::kOutOfResources);
  return surface;
}

COffscreenSurface::COffscreenSurface(gfx::Bitmap bitmap)
    : bitmap_(std::move(bitmap)), canvas_(new (std::nothrow_t{}) gfx::Canvas(bitmap_)) {}

}  // namespace vorn::toolkit
