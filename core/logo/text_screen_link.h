// What the text POST screen's logo asks of the text screen, which owns the screen buffer, its
// size and the console's text mode. The text screen attaches itself at entry; until it does, the
// logo works with the engine's standard size and leaves the message area where it is.
#pragma once

#include <cstdint>

namespace vorn::engine {

struct TextGeometry {
  uint32_t columns = 0;
  uint32_t rows = 0;
};

class PostTextScreen {
 public:
  virtual ~PostTextScreen() = default;
  // The engine's text screen size, in cells.
  virtual TextGeometry Size() const = 0;
  virtual void SetSize(TextGeometry size) = 0;
  // Puts the console into the text mode of the engine's size (or the fallback when it has none).
  virtual void ScreenMatchTextMode() = 0;
  // Moves the POST messages printed so far to start at `topRow`, below the logo.
  virtual void PostMessageAreaMoveTo(uint32_t topRow) = 0;
};

// The engine's standard text screen: 100 columns by 31 rows.
inline constexpr TextGeometry kEngineTextGeometry = {100, 31};
// The size used when the console cannot report its mode.
inline constexpr TextGeometry kFallbackTextGeometry = {80, 24};

void AttachPostTextScreen(PostTextScreen* screen);  // null detaches
PostTextScreen& AttachedPostTextScreen();

}  // namespace vorn::engine
