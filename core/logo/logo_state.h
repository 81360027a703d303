// What the logo code remembers between its steps: whether the quiet-boot logo is being scaled,
// the area the logo draws cover, and what the last logo draw saw. The boot code reads the last
// logo's size and the screen it was drawn on.
#pragma once

#include <cstdint>
#include <optional>

#include "core/post/graphics_output.h"

namespace vorn::engine {

// A rectangle on the screen, inside it.
struct ScreenRect {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

// Collects the rectangles drawn while it records, as the one rectangle around them all.
class LogoAreaRecorder {
 public:
  // A new recording, with nothing drawn yet.
  void Start() {
    active_ = true;
    area_.reset();
  }
  // Stops recording; the area drawn stays readable.
  void Stop() { active_ = false; }
  bool Active() const { return active_; }

  // Adds a drawn rectangle while recording; does nothing otherwise.
  void Accumulate(const ScreenRect& drawn);
  // The area of the last recording; nothing when it drew nothing.
  std::optional<ScreenRect> Area() const { return area_; }

 private:
  bool active_ = false;
  std::optional<ScreenRect> area_;
};

struct LogoSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

struct LogoState {
  // Set while the quiet-boot logo is scaled to the screen (logo mode 2).
  bool scaling = false;
  LogoAreaRecorder recorder;
  LogoSize lastLogo;
  Resolution lastResolution;
};

LogoState& EngineLogo();

}  // namespace vorn::engine
