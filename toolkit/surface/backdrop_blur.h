// The frosted-glass backdrop: a box blur of 21 taps, one horizontal and one vertical pass, over
// the top-left width x height pixels of a bitmap, leaving them opaque. Drawn behind translucent
// popups.
#pragma once

#include <cstdint>

#include "graphics/bitmap.h"

namespace vorn::toolkit {

inline constexpr int32_t kBackdropBlurRadius = 10;

// The radius is always kBackdropBlurRadius. False when its working memory cannot be had; the
// bitmap is then left as it was.
bool BlurBackBuffer(gfx::Bitmap& bitmap, int32_t width, int32_t height);

}  // namespace vorn::toolkit
