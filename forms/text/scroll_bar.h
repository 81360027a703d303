// The scroll bar a text page's main frame draws in the column right of itself: whether it shows,
// and which cell of each row is the up arrow, the thumb, the track or the down arrow. The thumb's
// place and length follow the heights of the controls before and inside the window.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/screen/screen_buffer.h"

namespace vorn::engine {

inline constexpr char16_t kScrollUpArrow = u'\u25B2';
inline constexpr char16_t kScrollDownArrow = u'\u25BC';
inline constexpr char16_t kScrollThumb = u'\u2588';
inline constexpr char16_t kScrollTrack = u'\u2591';

struct ScrollWindow {
  uint32_t top = 0;     // the frame's top row
  uint32_t height = 0;  // the frame's rows
  size_t count = 0;     // controls in the list
  size_t firstVisible = 0;
  size_t lastVisible = 0;
  bool lastVisibleIsLastShown = false;  // no shown control follows the window
  // Rows of the shown controls: all of them, those before the window, those before its last one.
  uint32_t rowsTotal = 0;
  uint32_t rowsBefore = 0;
  uint32_t rowsBeforeLast = 0;
};

struct ScrollBar {
  bool shown = false;
  bool draw = false;  // the column is drawn: the bar, or blanks where it was
  uint32_t rows = 0;  // cells from the frame's top row down
  std::array<char16_t, kScreenRowsMax> cells{};
};

// The bar for a window, given whether it was shown before.
ScrollBar ScrollBarLayout(const ScrollWindow& window, bool wasShown);

}  // namespace vorn::engine
