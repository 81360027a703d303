/*
 * Emulates a text console on a grid of cells stored row by row. The protocol's static functions
 * find their screen from the protocol pointer, then change the cells and the mode record. Output
 * goes character by character into the transcript and through Put, which moves the cursor, wraps
 * and scrolls. The protocol points at the same mode record, so callers see cursor and attribute
 * changes directly. ChangeMode sizes the grid, so it has to succeed once before anything is
 * written; the constructor sees to this.
 */
#include "tests/firmware/text_screen.h"

#include <iterator>

namespace vorn::testfw {
namespace {

constexpr uint8_t kDefaultAttribute = efi::TextAttribute(efi::text_color::kLightGray, efi::text_color::kBlack);
// Foreground in bits 0-3, background in bits 4-6; bit 7 is not an attribute.
constexpr uintptr_t kAttributeMask = 0x7F;

}  // namespace

// The index is the mode number. A refused mode still counts in maxMode, so a caller trying each
// mode must carry on past the refusal of mode 1.
const TextScreen::TextMode TextScreen::kModes[] = {
    {80, 25, true},
    {80, 50, false},
    {100, 31, true},
};

TextScreen::TextScreen() {
  face_.owner = this;
  face_.protocol.Reset = Reset;
  face_.protocol.OutputString = OutputString;
  face_.protocol.TestString = TestString;
  face_.protocol.QueryMode = QueryMode;
  face_.protocol.SetMode = SetMode;
  face_.protocol.SetAttribute = SetAttribute;
  face_.protocol.ClearScreen = ClearScreen;
  face_.protocol.SetCursorPosition = SetCursorPosition;
  face_.protocol.EnableCursor = EnableCursor;
  face_.protocol.mode = &mode_;
  mode_.maxMode = int32_t(std::size(kModes));
  mode_.attribute = kDefaultAttribute;
  mode_.cursorVisible = 1;
  // Comes after the attribute is set, because clearing fills the new cells with it.
  ChangeMode(0);
}

// The cast holds only while the protocol is the first member of Face and `self` is the pointer
// that Protocol() returns.
TextScreen& TextScreen::Of(efi::SimpleTextOutputProtocol* self) { return *reinterpret_cast<Face*>(self)->owner; }

efi::Status TextScreen::ChangeMode(size_t mode) {
  // A refused mode leaves the current size, contents and cursor as they were.
  if (mode >= std::size(kModes) || !kModes[mode].supported) return efi::status::kUnsupported;
  columns_ = kModes[mode].columns;
  rows_ = kModes[mode].rows;
  mode_.mode = int32_t(mode);
  Clear();
  return efi::status::kSuccess;
}

// Needs the new columns and rows in place. It keeps the current attribute, and the transcript is
// not touched.
void TextScreen::Clear() {
  cells_.assign(columns_ * rows_, Cell{u' ', uint8_t(mode_.attribute)});
  mode_.cursorColumn = 0;
  mode_.cursorRow = 0;
}

// Moves down without changing the column, so text needs a carriage return as well to start at the
// left. On the last row the grid scrolls instead: the top row is dropped, a blank one in the
// current attribute is added, and the cursor row stays.
void TextScreen::NewLine() {
  if (size_t(mode_.cursorRow) + 1 < rows_) {
    ++mode_.cursorRow;
    return;
  }
  cells_.erase(cells_.begin(), cells_.begin() + ptrdiff_t(columns_));
  cells_.insert(cells_.end(), columns_, Cell{u' ', uint8_t(mode_.attribute)});
}

void TextScreen::Put(char16_t character) {
  switch (character) {
    case u'\r': mode_.cursorColumn = 0; return;
    case u'\n': NewLine(); return;
    case u'\b':
      // Backspace erases nothing and stops at column 0 without going back to the row above.
      if (mode_.cursorColumn > 0) --mode_.cursorColumn;
      return;
    default: break;
  }
  cells_[size_t(mode_.cursorRow) * columns_ + size_t(mode_.cursorColumn)] = Cell{character, uint8_t(mode_.attribute)};
  // Wraps at once, so the cursor never rests past the last column and the index above stays in
  // range. In 80x25, a character in the bottom right cell scrolls the screen.
  if (size_t(++mode_.cursorColumn) == columns_) {
    mode_.cursorColumn = 0;
    NewLine();
  }
}

std::u16string TextScreen::Row(size_t row) const {
  std::u16string text;
  for (size_t column = 0; column < columns_; ++column) text.push_back(At(column, row).character);
  // On a blank row the search gives npos, and npos + 1 is 0, so the whole text is erased.
  text.erase(text.find_last_not_of(u' ') + 1);
  return text;
}

std::u16string TextScreen::Text() const {
  std::u16string text;
  size_t lastUsed = 0;
  for (size_t row = 0; row < rows_; ++row) {
    text += Row(row) + u'\n';
    // Remembers the length after the last row with text, so blank rows in between survive. Rows
    // "A", "" and "B" give "A\n\nB\n", length 5; a blank screen gives an empty string.
    if (!Row(row).empty()) lastUsed = text.size();
  }
  text.resize(lastUsed);
  return text;
}

efi::Status EFIAPI TextScreen::Reset(efi::SimpleTextOutputProtocol* self, efi::Boolean) {
  TextScreen& screen = Of(self);
  // Set before the mode change, so that the cleared cells take the default colours.
  screen.mode_.attribute = kDefaultAttribute;
  return screen.ChangeMode(0);
}

efi::Status EFIAPI TextScreen::OutputString(efi::SimpleTextOutputProtocol* self, const efi::Char16* text) {
  if (text == nullptr) return efi::status::kInvalidParameter;
  TextScreen& screen = Of(self);
  for (const efi::Char16* c = text; *c != 0; ++c) {
    screen.transcript_.push_back(*c);
    screen.Put(*c);
  }
  return efi::status::kSuccess;
}

efi::Status EFIAPI TextScreen::TestString(efi::SimpleTextOutputProtocol*, const efi::Char16* text) {
  // Any text but null passes, as Put stores whatever character it is given.
  return text == nullptr ? efi::status::kInvalidParameter : efi::status::kSuccess;
}

efi::Status EFIAPI TextScreen::QueryMode(efi::SimpleTextOutputProtocol*, uintptr_t mode, uintptr_t* columns,
                                         uintptr_t* rows) {
  if (columns == nullptr || rows == nullptr) return efi::status::kInvalidParameter;
  if (mode >= std::size(kModes) || !kModes[mode].supported) return efi::status::kUnsupported;
  *columns = kModes[mode].columns;
  *rows = kModes[mode].rows;
  return efi::status::kSuccess;
}

efi::Status EFIAPI TextScreen::SetMode(efi::SimpleTextOutputProtocol* self, uintptr_t mode) {
  return Of(self).ChangeMode(mode);
}

efi::Status EFIAPI TextScreen::SetAttribute(efi::SimpleTextOutputProtocol* self, uintptr_t attribute) {
  // Refuses any bit above the mask: 0x1F is accepted, 0x80 is not. Cells already written keep
  // their old attribute.
  if ((attribute & ~kAttributeMask) != 0) return efi::status::kUnsupported;
  Of(self).mode_.attribute = int32_t(attribute);
  return efi::status::kSuccess;
}

efi::Status EFIAPI TextScreen::ClearScreen(efi::SimpleTextOutputProtocol* self) {
  Of(self).Clear();
  return efi::status::kSuccess;
}

efi::Status EFIAPI TextScreen::SetCursorPosition(efi::SimpleTextOutputProtocol* self, uintptr_t column, uintptr_t row) {
  TextScreen& screen = Of(self);
  // Positions count from 0, so 80x25 ends at column 79, row 24. A refused position leaves the
  // cursor where it was.
  if (column >= screen.columns_ || row >= screen.rows_) return efi::status::kUnsupported;
  screen.mode_.cursorColumn = int32_t(column);
  screen.mode_.cursorRow = int32_t(row);
  return efi::status::kSuccess;
}

efi::Status EFIAPI TextScreen::EnableCursor(efi::SimpleTextOutputProtocol* self, efi::Boolean visible) {
  Of(self).mode_.cursorVisible = visible != 0;
  return efi::status::kSuccess;
}

}  // namespace vorn::testfw
