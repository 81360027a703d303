#include "forms/text/scroll_bar.h"

#include <algorithm>

namespace vorn::engine {
namespace {

struct Thumb {
  int start = 0;
  int end = 0;  // the thumb fills the rows strictly between start and end
  int length = 0;
  bool extraCell = false;
};

Thumb ThumbOf(const ScrollWindow& window) {
  const int top = int(window.top);
  const int height = int(window.height);
  const int track = height - 1;
  const int inner = height - 2;
  int total = int(window.rowsTotal);
  // A list that exactly fills the frame still shows a bar, one row shorter than the frame.
  const bool correction = total == height;
  if (correction) total = height + 1;

  Thumb thumb;
  if (total > 0) {
    thumb.start = top + track * int(window.rowsBefore) / total;
    thumb.end = top + track * int(window.rowsBeforeLast) / total;
    thumb.length = track * inner / total;
    thumb.extraCell = (track * inner % total) * inner > inner / 2;
  }
  const bool atAnEnd = (window.lastVisible + 1 < window.count && thumb.start > height - 2) ||
                       window.lastVisibleIsLastShown || (window.firstVisible > 0 && thumb.start == top);
  if (atAnEnd && top + int(window.rowsBefore) < height - 2 && correction) {
    thumb.start = top + int(window.rowsBefore);
    thumb.end = thumb.start + thumb.length + 1;
  }
  if (thumb.end - thumb.start < 2 || thumb.length == 0) thumb.length = 1;
  if (thumb.end - thumb.start - 1 != thumb.length) {
    if (thumb.start + thumb.length + 1 > top + height - 2) thumb.start = top + height - thumb.length - 3;
    thumb.end = thumb.start + thumb.length + 1;
  }
  return thumb;
}

}  // namespace

ScrollBar ScrollBarLayout(const ScrollWindow& window, bool wasShown) {
  ScrollBar bar;
  bar.shown = wasShown;
  bool justHidden = false;
  if (wasShown && window.rowsTotal + 1 <= window.height) {
    bar.shown = false;
    justHidden = true;
  } else if (!wasShown && window.count > 1 && window.rowsTotal >= window.height) {
    bar.shown = true;
  }
  bar.draw = bar.shown || justHidden;
  if (!bar.draw || window.height < 2) return bar;

  bar.rows = std::min<uint32_t>(window.height - 1, kScreenRowsMax);
  const Thumb thumb = ThumbOf(window);
  int thumbCells = thumb.length + (thumb.extraCell ? 1 : 0);
  for (uint32_t k = 1; k <= bar.rows; ++k) {
    char16_t& cell = bar.cells[k - 1];
    const int row = int(window.top + k - 1);
    if (!bar.shown) {
      cell = kBlankCell;
    } else if (k == 1) {
      cell = kScrollUpArrow;
    } else if (k == window.height - 1) {
      cell = kScrollDownArrow;
    } else if (row > thumb.start && row < thumb.end && thumbCells > 0) {
      cell = kScrollThumb;
      --thumbCells;
    } else {
      cell = kScrollTrack;
    }
  }
  return bar;
}

}  // namespace vorn::engine
