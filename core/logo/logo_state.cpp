#include "core/logo/logo_state.h"

#include <algorithm>

namespace vorn::engine {

void LogoAreaRecorder::Accumulate(const ScreenRect& drawn) {
  if (!active_) return;
  if (!area_) {
    area_ = drawn;
    return;
  }
  const uint32_t left = std::min(area_->x, drawn.x), top = std::min(area_->y, drawn.y);
  const uint32_t right = std::max(area_->x + area_->width, drawn.x + drawn.width);
  const uint32_t bottom = std::max(area_->y + area_->height, drawn.y + drawn.height);
  area_ = ScreenRect{left, top, right - left, bottom - top};
}

LogoState& EngineLogo() {
  static LogoState state;
  return state;
}

}  // namespace vorn::engine
