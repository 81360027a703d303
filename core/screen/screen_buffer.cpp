#include "core/screen/screen_buffer.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "core/screen/post_messages.h"
#include "core/screen/text_layout.h"

namespace vorn::engine {
namespace {

// A run, head or tail of more unchanged cells than this is worth a cursor move instead.
constexpr size_t kCellsWorthSkipping = 10;

constexpr char16_t kFrameTopLeft = u'\u250C';
constexpr char16_t kFrameTopRight = u'\u2510';
constexpr char16_t kFrameBottomLeft = u'\u2514';
constexpr char16_t kFrameBottomRight = u'\u2518';
constexpr char16_t kFrameHorizontal = u'\u2500';
constexpr char16_t kFrameVertical = u'\u2502';

// A box's shadow falls this far right and down.
constexpr uint32_t kShadowColumns = 2;
constexpr uint32_t kShadowRows = 1;

// The colour numbers of an escape, in the order of the text attribute's colour values.
constexpr uint8_t kForegroundNumbers[] = {30, 34, 32, 36, 31, 35, 33, 37};
constexpr uint8_t kBackgroundNumbers[] = {40, 44, 42, 46, 41, 45, 43, 47};
constexpr uint8_t kForegroundBits = 0x0F;
constexpr uint8_t kBackgroundBits = 0xF0;
constexpr uint8_t kBrightBit = 0x08;
constexpr unsigned kBackgroundShift = 4;
constexpr unsigned kIntensityShift = 3;
// The first attribute a cell-by-cell copy compares against: no attribute has this value.
constexpr uint8_t kNoAttributeYet = 0xFF;

efi::SimpleTextOutputProtocol* Console() { return fw::System().conOut; }

uint8_t ColourIndex(std::span<const uint8_t> numbers, uint8_t number) {
  const auto found = std::find(numbers.begin(), numbers.end(), number);
  return found == numbers.end() ? 0 : uint8_t(found - numbers.begin());
}

// The attribute an escape sets: the fields it gives replace those of the writer's attribute.
uint8_t AttributeAfter(const ColourEscape& escape, uint8_t base) {
  uint8_t attribute = base;
  if (escape.background != kEscapeFieldAbsent)
    attribute = uint8_t((attribute & kForegroundBits) |
                        (ColourIndex(kBackgroundNumbers, escape.background) << kBackgroundShift));
  if (escape.foreground != kEscapeFieldAbsent)
    attribute = uint8_t((attribute & kBackgroundBits) | ColourIndex(kForegroundNumbers, escape.foreground));
  if (escape.intensity != kEscapeFieldAbsent)
    attribute = uint8_t((attribute & ~kBrightBit) | uint8_t(escape.intensity << kIntensityShift));
  return attribute;
}

size_t CellsOf(char16_t character) { return GlyphIsWide(character) ? 2 : 1; }

bool SameCells(const ScreenCells& a, const ScreenCells& b, size_t first, size_t count) {
  return std::memcmp(a.attribute + first, b.attribute + first, count) == 0 &&
         std::memcmp(a.character + first, b.character + first, count * sizeof(char16_t)) == 0;
}

// What the flush remembers between the strings it sends, so that it leaves out the attribute and
// cursor calls the console does not need.
class ConsoleWriter {
 public:
  ConsoleWriter(efi::SimpleTextOutputProtocol* console, uint32_t columns) : console_(console), columns_(columns) {}

  void StartRow(uint32_t row) {
    console_->EnableCursor(console_, false);
    console_->SetCursorPosition(console_, 0, row);
    previousCells_ = 0;
  }

  void Write(uint32_t column, uint32_t row, uint8_t attribute, const char16_t* text, uint32_t cells) {
    if (attribute != attribute_) {
      console_->SetAttribute(console_, attribute);
      attribute_ = attribute;
    }
    const bool continues =
        previousColumn_ + previousCells_ == column && previousRow_ == row && !(column == 0 && row == 0);
    if (!continues) console_->SetCursorPosition(console_, column, row);
    console_->OutputString(console_, text);
    previousColumn_ = column;
    previousRow_ = row;
    previousCells_ = cells;
    if (column + cells >= columns_) {  // the console wrapped to the next line
      previousColumn_ = 0;
      previousRow_ = row + 1;
      previousCells_ = 0;
    }
  }

 private:
  efi::SimpleTextOutputProtocol* console_;
  uint32_t columns_;
  uint8_t attribute_ = 0;
  uint32_t previousColumn_ = 0;
  uint32_t previousRow_ = 0;
  uint32_t previousCells_ = 0;
};

// Cells of one attribute, gathered from `start` into the run buffer as the string to send.
struct Run {
  size_t start = 0;
  size_t cells = 0;
  size_t characters = 0;
  uint8_t attribute = 0;
};

Run CollectRun(const ScreenCells& cells, size_t start, size_t end, char16_t* buffer) {
  Run run{.start = start, .attribute = cells.attribute[start]};
  size_t cell = start;
  while (cell < end && cells.attribute[cell] == run.attribute) {
    buffer[run.characters++] = cells.character[cell];
    cell += CellsOf(cells.character[cell]);
  }
  run.cells = cell - start;
  buffer[run.characters] = 0;
  return run;
}

// Where the characters of a run differ from the shadow: the cell offsets of the first and last
// changed character, and the index of the last one in the run buffer.
struct Changes {
  bool any = false;
  size_t firstCell = 0;
  size_t lastCell = 0;
  size_t lastCharacter = 0;
};

Changes FindChanges(const ScreenCells& active, const ScreenCells& shadow, const Run& run, const char16_t* buffer) {
  Changes changes;
  size_t offset = 0;
  for (size_t i = 0; i < run.characters; ++i) {
    const size_t cell = run.start + offset;
    if (active.character[cell] != shadow.character[cell]) {
      if (!changes.any) changes.firstCell = offset;
      changes = {true, changes.firstCell, offset, i};
    }
    offset += CellsOf(buffer[i]);
  }
  if (!changes.any) return changes;
  // A wide glyph the console shows past the last change would be left half drawn: send the
  // character behind the change as well.
  const bool lastWide = GlyphIsWide(buffer[changes.lastCharacter]);
  const size_t behind = run.start + changes.lastCell + (lastWide ? 1 : 0);
  const size_t reach = changes.lastCell + (lastWide ? 2 : 1);
  if (behind < kScreenCells && GlyphIsWide(shadow.character[behind]) && reach < run.cells) {
    ++changes.lastCharacter;
    changes.lastCell = reach;
  }
  return changes;
}

void FlushRow(TextScreenState& screen, ConsoleWriter& writer, char16_t* buffer, uint32_t row) {
  const ScreenCells& active = *screen.active;
  const ScreenCells& shadow = *screen.shadow;
  const size_t rowStart = screen.CellAt(0, row);
  if (SameCells(active, shadow, rowStart, screen.columns)) return;
  // Writing the screen's last cell would scroll the console.
  const size_t rowEnd = std::min(rowStart + screen.columns, size_t{screen.Cells()} - 1);

  writer.StartRow(row);
  size_t cell = rowStart;
  while (cell < rowEnd) {
    Run run = CollectRun(active, cell, rowEnd, buffer);
    const auto column = uint32_t(run.start - rowStart);
    size_t sent = run.cells;
    if (run.cells > kCellsWorthSkipping) {
      const bool attributesSame =
          std::memcmp(active.attribute + run.start, shadow.attribute + run.start, run.cells) == 0;
      if (attributesSame) {
        const Changes changes = FindChanges(active, shadow, run, buffer);
        if (!changes.any) {
          cell = run.start + run.cells;
          continue;
        }
        if (changes.firstCell > kCellsWorthSkipping) {  // skip the unchanged head
          cell = run.start + changes.firstCell;
          continue;
        }
        if (run.cells - changes.lastCell > kCellsWorthSkipping) {  // leave out the unchanged tail
          buffer[changes.lastCharacter + 1] = 0;
          sent = changes.lastCell + CellsOf(buffer[changes.lastCharacter]);
        }
      }
    }
    writer.Write(column, row, run.attribute, buffer, uint32_t(sent));
    cell = run.start + sent;
  }
}

// The flush without a run buffer: one call a cell.
void ScreenFlushCellByCell(uint32_t first, uint32_t last) {
  TextScreenState& screen = EngineScreen();
  efi::SimpleTextOutputProtocol* console = Console();
  console->SetCursorPosition(console, 0, first);
  uint8_t attribute = kNoAttributeYet;
  const size_t end = std::min(screen.CellAt(0, last + 1), size_t{screen.Cells()} - 1);
  for (size_t cell = screen.CellAt(0, first); cell < end;) {
    if (screen.active->attribute[cell] != attribute) {
      attribute = screen.active->attribute[cell];
      console->SetAttribute(console, attribute);
    }
    const char16_t one[] = {screen.active->character[cell], 0};
    console->OutputString(console, one);
    cell += CellsOf(one[0]);
  }
}

void CopyToShadow(TextScreenState& screen, uint32_t first, uint32_t last) {
  const size_t start = screen.CellAt(0, first);
  const size_t count = screen.CellAt(0, last + 1) - start;
  std::memcpy(screen.shadow->attribute + start, screen.active->attribute + start, count);
  std::memcpy(screen.shadow->character + start, screen.active->character + start, count * sizeof(char16_t));
}

// A line of the frame: two ends and the middle between them.
std::u16string FrameLine(uint32_t width, char16_t left, char16_t middle, char16_t right) {
  std::u16string line(1, left);
  if (width > 2) line.append(width - 2, middle);
  line.push_back(right);
  return line;
}

}  // namespace

void DirtyRows::Mark(uint32_t first, uint32_t last) {
  first_ = first_ == kNone ? first : std::min(first_, first);
  last_ = last_ == kNone ? last : std::max(last_, last);
}

TextScreenState& EngineScreen() {
  static TextScreenState screen;
  return screen;
}

Result<void> ScreenBufferAllocate() {
  TextScreenState& screen = EngineScreen();
  screen.shadow.reset();
  screen.active.reset();
  screen.shadow = TRY(fw::PoolNew<ScreenCells>(sizeof(ScreenCells)));
  screen.active = TRY(fw::PoolNew<ScreenCells>(sizeof(ScreenCells)));
  ScreenBufferInit();
  return Ok();
}

void ScreenBufferRelease() {
  TextScreenState& screen = EngineScreen();
  screen.shadow.reset();
  screen.active.reset();
  screen.dirty.Clear();
}

void ScreenBufferInit() {
  ScreenCells* cells = EngineScreen().active.get();
  if (cells == nullptr) return;
  std::fill(std::begin(cells->attribute), std::end(cells->attribute), kPlainAttribute);
  std::fill(std::begin(cells->character), std::end(cells->character), kBlankCell);
}

void ScreenClearAll() {
  ScreenBufferInit();
  if (efi::SimpleTextOutputProtocol* console = Console()) {
    console->EnableCursor(console, false);
    console->SetAttribute(console, kPlainAttribute);
    console->ClearScreen(console);
  }
  ScreenMarkAllDirty();
}

SavedScreenPtr ScreenSave() {
  const TextScreenState& screen = EngineScreen();
  if (!screen.active) return nullptr;
  auto copy = fw::PoolNew<SavedScreen>(sizeof(SavedScreen), false);
  if (!copy) return nullptr;
  std::memcpy(&(*copy)->cells, screen.active.get(), sizeof(ScreenCells));
  return std::move(*copy);
}

void ScreenRestore(SavedScreenPtr copy) {
  TextScreenState& screen = EngineScreen();
  if (!copy || !screen.active || !screen.shadow) return;
  // Only the rows drawn over since the copy are put back, each redrawn whole (a zero shadow row
  // differs from every cell). The other rows are not sent again, so a picture drawn beside the
  // text, such as the POST logo, survives a box that never covered it.
  ScreenCells& active = *screen.active;
  ScreenCells& shadow = *screen.shadow;
  for (uint32_t row = 0; row < screen.rows; ++row) {
    const size_t start = screen.CellAt(0, row);
    const size_t count = screen.columns;
    const bool same =
        std::memcmp(active.attribute + start, copy->cells.attribute + start, count) == 0 &&
        std::memcmp(active.character + start, copy->cells.character + start, count * sizeof(char16_t)) == 0;
    if (same) continue;
    std::memcpy(active.attribute + start, copy->cells.attribute + start, count);
    std::memcpy(active.character + start, copy->cells.character + start, count * sizeof(char16_t));
    std::memset(shadow.attribute + start, 0, count);
    std::memset(shadow.character + start, 0, count * sizeof(char16_t));
    ScreenMarkDirty(row, row);
  }
  ScreenFlush();
}

void ScreenMarkDirty(uint32_t first, uint32_t last) { EngineScreen().dirty.Mark(first, last); }

void ScreenMarkAllDirty() { ScreenMarkDirty(0, EngineScreen().rows - 1); }

void ScreenFlush() {
  TextScreenState& screen = EngineScreen();
  efi::SimpleTextOutputProtocol* console = Console();
  if (screen.dirty.Clean() || console == nullptr || !screen.active || !screen.shadow) return;
  uint32_t first = screen.dirty.First();
  uint32_t last = screen.dirty.Last();
  if (first >= screen.rows) return;
  if (first > last) std::swap(first, last);
  last = std::min(last, screen.rows - 1);

  auto buffer = fw::PoolNew<char16_t>((screen.columns + 1) * sizeof(char16_t), false);
  if (!buffer) {
    // The rows stay marked and the shadow unchanged, so the next flush sends them again.
    ScreenFlushCellByCell(first, last);
    return;
  }
  ConsoleWriter writer(console, screen.columns);
  for (uint32_t row = first; row <= last; ++row) FlushRow(screen, writer, buffer->get(), row);
  CopyToShadow(screen, first, last);
  screen.dirty.Clear();
}

void ScreenWriteString(uint32_t column, uint32_t row, std::u16string_view text, uint8_t attribute) {
  TextScreenState& screen = EngineScreen();
  if (!screen.active || row >= screen.rows || text.empty()) return;
  const uint32_t width = TextColumns(text);
  if (width == 0) return;
  ScreenCells& cells = *screen.active;
  const size_t end = screen.Cells();
  size_t cell = screen.CellAt(column, row);
  if (cell >= end) return;
  if (attribute != kKeepAttribute)
    std::fill(cells.attribute + cell, cells.attribute + std::min(cell + width, end), attribute);

  uint8_t current = attribute;
  for (size_t i = 0; i < text.size() && cell < end; ++i) {
    const char16_t c = text[i];
    if (c == kNarrowGlyphMarker || c == kWideGlyphMarker) continue;
    ColourEscape escape;
    if (const size_t taken = AnsiColourEscapeParse(text.substr(i), escape); taken != 0) {
      current = AttributeAfter(escape, attribute);
      i += taken;
      continue;
    }
    cells.character[cell] = c;
    if (current != kKeepAttribute) cells.attribute[cell] = current;
    cell += CellsOf(c);
  }
}

void ScreenWriteAligned(uint32_t start, uint32_t end, uint32_t row, TextAlign alignment, std::u16string_view text,
                        uint8_t attribute) {
  std::u16string copy(text);
  const uint32_t width = TextColumns(copy);
  if (width == 0) return;
  const uint32_t span = end > start ? end - start : 0;
  switch (alignment) {
    case TextAlign::Right:
      if (width < end && end - width >= start) start = end - width;
      break;
    case TextAlign::Centre:
      if (width < span) {
        start = std::max(start, start + (span - width) / 2);
      } else if (copy.size() > span) {
        copy.resize(span);
      }
      break;
    case TextAlign::Left: break;
  }
  ScreenWriteString(start, row, copy, attribute);
}

void ScreenWriteLines(uint32_t column, uint32_t row, uint16_t width, uint32_t maxLines, std::u16string_view text,
                      uint8_t attribute) {
  auto wrapped = TextWrapToWidth(text, width);
  if (!wrapped) return;
  std::u16string_view rest = wrapped->View();
  const uint32_t lines = std::min<uint32_t>(wrapped->lineCount, maxLines);
  for (uint32_t i = 0; i < lines && !rest.empty(); ++i) {
    const size_t end = std::min(rest.find_first_of(u"\r\n"), rest.size());
    ScreenWriteString(column, row + i, rest.substr(0, end), attribute);
    size_t next = std::min(end + 1, rest.size());
    if (next < rest.size() && (rest[next] == u'\r' || rest[next] == u'\n')) ++next;
    rest.remove_prefix(next);
  }
}

void ScreenPutGlyph(char16_t character, size_t cell) {
  TextScreenState& screen = EngineScreen();
  if (!screen.active || cell >= screen.Cells()) return;
  screen.active->attribute[cell] = kGlyphAttribute;
  screen.active->character[cell] = character;
}

void ScreenFillRect(uint32_t column, uint32_t row, uint32_t width, uint32_t height, uint8_t attribute) {
  TextScreenState& screen = EngineScreen();
  if (!screen.active || !screen.shadow || column >= screen.columns) return;
  // Neither the last row nor the last column is filled.
  const uint32_t endRow = row + height >= screen.rows ? screen.rows - 1 : row + height;
  if (column + width >= screen.columns) width = screen.columns - column - 1;
  for (uint32_t r = row; r < endRow; ++r) {
    const size_t cell = screen.CellAt(column, r);
    // Half of a wide glyph cannot stay beside the rectangle.
    if (column != 0 && GlyphIsWide(screen.shadow->character[cell - 1])) screen.active->character[cell - 1] = kBlankCell;
    std::fill(screen.active->character + cell, screen.active->character + cell + width, kBlankCell);
    std::fill(screen.active->attribute + cell, screen.active->attribute + cell + width, attribute);
  }
}

void ScreenDrawFrame(uint32_t column, uint32_t row, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return;
  ScreenWriteString(column, row, FrameLine(width, kFrameTopLeft, kFrameHorizontal, kFrameTopRight), kKeepAttribute);
  ScreenWriteString(column, row + height - 1, FrameLine(width, kFrameBottomLeft, kFrameHorizontal, kFrameBottomRight),
                    kKeepAttribute);
  const std::u16string_view side(&kFrameVertical, 1);
  for (uint32_t r = row + 1; r + 1 < row + height; ++r) {
    ScreenWriteString(column, r, side, kKeepAttribute);
    ScreenWriteString(column + width - 1, r, side, kKeepAttribute);
  }
}

void ScreenDrawBox(uint32_t column, uint32_t row, uint32_t width, uint32_t height, uint8_t attribute, bool frame,
                   bool shadow) {
  if (shadow) ScreenFillRect(column + kShadowColumns, row + kShadowRows, width, height, 0);
  ScreenFillRect(column, row, width, height, attribute);
  if (frame && width != 0) ScreenDrawFrame(column, row, width, height);
}

void ScreenNarrowColumns(uint32_t columns) {
  TextScreenState& screen = EngineScreen();
  if (!screen.active || columns >= screen.columns) return;
  ScreenCells& cells = *screen.active;
  const uint32_t used = std::min(EngineMessageArea().row, screen.rows);
  for (uint32_t r = 0; r < used; ++r) {
    std::memmove(cells.attribute + size_t{r} * columns, cells.attribute + screen.CellAt(0, r), columns);
    std::memmove(cells.character + size_t{r} * columns, cells.character + screen.CellAt(0, r),
                 columns * sizeof(char16_t));
  }
  const size_t from = size_t{used} * columns;
  std::fill(cells.character + from, cells.character + from + size_t{screen.columns - columns} * used, kBlankCell);
}

}  // namespace vorn::engine
