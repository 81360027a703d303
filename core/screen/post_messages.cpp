#include "core/screen/post_messages.h"

#include <algorithm>
#include <cstring>

#include "core/screen/screen_buffer.h"
#include "core/screen/text_layout.h"

namespace vorn::engine {
namespace {

// The message area before the POST screen is drawn.
constexpr uint32_t kInitialRight = 80;
constexpr uint32_t kInitialBottom = 24;

constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kCarriageReturn = u'\r';

// How a line of a message ended.
enum class Break { End, NextRow, SameRow };

Break TakeBreak(std::u16string_view& rest, bool cut) {
  if (cut) return Break::NextRow;
  if (rest.empty()) return Break::End;
  if (rest[0] == kCarriageReturn && rest.size() > 1 && rest[1] == kLineFeed) {
    rest.remove_prefix(2);
    return Break::NextRow;
  }
  const bool lineFeed = rest[0] == kLineFeed;
  rest.remove_prefix(1);
  return lineFeed ? Break::NextRow : Break::SameRow;
}

void CopyCell(ScreenCells& cells, size_t to, size_t from) {
  cells.attribute[to] = cells.attribute[from];
  cells.character[to] = cells.character[from];
}

}  // namespace

PostMessageArea& EngineMessageArea() {
  static PostMessageArea area;
  return area;
}

void PostMessageAreaReset() {
  PostMessageArea& area = EngineMessageArea();
  area.left = 0;
  area.right = kInitialRight;
  area.top = 0;
  area.bottom = kInitialBottom;
  area.row = 0;
  area.column = 0;
}

void PostMessageScroll() {
  PostMessageArea& area = EngineMessageArea();
  TextScreenState& screen = EngineScreen();
  if (!screen.active || area.top >= area.bottom) return;
  const uint32_t bottom = std::min(area.bottom, screen.rows - 1);
  const uint32_t right = std::min(area.right, screen.columns);
  if (area.left >= right) return;
  ScreenCells& cells = *screen.active;
  for (uint32_t row = area.top; row < bottom; ++row)
    for (uint32_t column = area.left; column < right; ++column)
      CopyCell(cells, screen.CellAt(column, row), screen.CellAt(column, row + 1));
  std::fill(cells.character + screen.CellAt(area.left, bottom), cells.character + screen.CellAt(right, bottom),
            kBlankCell);
}

void PostMessageWrite(std::u16string_view text, bool newLine) {
  PostMessageArea& area = EngineMessageArea();
  const TextScreenState& screen = EngineScreen();
  if (newLine && area.row > area.bottom) {
    PostMessageScroll();
    area.row = area.bottom;
    area.column = area.left;
  }
  uint32_t startColumn = area.column;
  // The row the message started on, moved up as it scrolls; `offset` rows below it is the current one.
  int64_t baseRow = area.row;
  int64_t offset = 0;
  const int64_t rows = screen.rows;

  std::u16string_view rest = text;
  for (;;) {
    std::u16string_view line = rest.substr(0, std::min(rest.find_first_of(u"\r\n"), rest.size()));
    const uint32_t limit = newLine ? area.right : screen.columns;
    size_t fits = limit > startColumn ? TextCharsInWidth(line, limit - startColumn) : 0;
    if (fits == 0 && startColumn == 0 && !line.empty()) fits = 1;  // a glyph wider than the area still moves on
    if (newLine && baseRow + offset >= rows) {
      PostMessageScroll();
      baseRow = rows - offset - 1;
    }
    const bool cut = line.size() > fits;
    if (cut) line = line.substr(0, fits);
    ScreenWriteString(startColumn, uint32_t(baseRow + offset), line, area.attribute);
    area.column = startColumn + uint32_t(line.size());
    rest.remove_prefix(line.size());

    const Break taken = TakeBreak(rest, cut);
    if (taken == Break::NextRow) ++offset;
    if (taken == Break::End || rest.empty()) break;
    startColumn = 0;
    area.column = 0;
  }

  const auto lastRow = uint32_t(baseRow + offset);
  if (area.placed) {
    ScreenMarkDirty(area.top, lastRow);
    ScreenFlush();
  }
  if (newLine) {
    area.column = area.left;
    area.row = std::min(lastRow + 1, screen.rows);
    return;
  }
  if (area.column > screen.columns) area.column %= screen.columns;
  area.row = lastRow;
  if (area.row > area.bottom) {
    PostMessageScroll();
    area.row = area.bottom;
  }
}

void PostMessageAreaMoveTo(uint32_t top) {
  PostMessageArea& area = EngineMessageArea();
  TextScreenState& screen = EngineScreen();
  if (!area.placed && screen.active) {
    const uint32_t rows = screen.rows;
    top = std::min(top, rows);
    // When what was printed does not fit below the new top, only its last rows move.
    if (area.row >= area.top && area.row - area.top >= rows - top) area.top = area.row + top - rows;
    if (top > area.top) {
      const size_t distance = size_t{top - area.top} * screen.columns;
      ScreenCells& cells = *screen.active;
      if (area.row > area.top) {
        for (size_t cell = screen.CellAt(0, area.row); cell-- > screen.CellAt(0, area.top);) {
          if (cell + distance < screen.Cells()) CopyCell(cells, cell + distance, cell);
          cells.attribute[cell] = kPlainAttribute;
          cells.character[cell] = kBlankCell;
        }
      }
      area.row = std::min(area.row + (top - area.top), rows);
      area.top = top;
    }
    area.bottom = std::min(area.bottom, rows);
    area.right = std::min(area.right, screen.columns);
  }
  area.placed = true;
  if (area.row > area.top) {
    ScreenMarkDirty(area.top, area.row - 1);
    ScreenFlush();
  }
}

}  // namespace vorn::engine
