// The engine's text screen. Everything the engine shows on the text console (the text POST screen,
// other drivers' POST messages, popups, prompts and the text browser) is drawn into a grid of
// cells first; a flush then sends the console only the rows, and inside them only the runs, that
// changed since the last flush. Writers change cells and nothing else: their caller marks the rows
// it changed and flushes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/result.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/console.h"

namespace vorn::engine {

// The largest screen the engine draws, and so the capacity of a buffer.
inline constexpr uint32_t kScreenColumnsMax = 100;
inline constexpr uint32_t kScreenRowsMax = 31;
inline constexpr size_t kScreenCells = size_t{kScreenColumnsMax} * kScreenRowsMax;

inline constexpr uint8_t kPlainAttribute = efi::TextAttribute(efi::text_color::kLightGray, efi::text_color::kBlack);
inline constexpr uint8_t kGlyphAttribute = efi::TextAttribute(efi::text_color::kWhite, efi::text_color::kBlack);
// A writer given this attribute leaves the cells' attributes as they are.
inline constexpr uint8_t kKeepAttribute = 0;
inline constexpr char16_t kBlankCell = u' ';

struct ScreenCells {
  uint8_t attribute[kScreenCells];
  char16_t character[kScreenCells];
};

// A copy of the active screen, taken by ScreenSave; only such a copy can be restored.
struct SavedScreen {
  ScreenCells cells;
};
using SavedScreenPtr = fw::PoolPtr<SavedScreen>;

// The rows written since the last flush.
class DirtyRows {
 public:
  bool Clean() const { return first_ == kNone || last_ == kNone; }
  uint32_t First() const { return first_; }
  uint32_t Last() const { return last_; }
  void Mark(uint32_t first, uint32_t last);
  void Clear() { first_ = last_ = kNone; }

 private:
  static constexpr uint32_t kNone = 0xFFFF;
  uint32_t first_ = kNone;
  uint32_t last_ = kNone;
};

// The screen's size and its two buffers: the active one that writers change, and the shadow that
// holds what the console shows.
struct TextScreenState {
  uint32_t columns = kScreenColumnsMax;
  uint32_t rows = kScreenRowsMax;
  fw::PoolPtr<ScreenCells> active;
  fw::PoolPtr<ScreenCells> shadow;
  DirtyRows dirty;

  uint32_t Cells() const { return columns * rows; }
  size_t CellAt(uint32_t column, uint32_t row) const { return size_t{row} * columns + column; }
};
TextScreenState& EngineScreen();

// (Re)makes both buffers: a zero shadow, so that the first flush writes every cell, and a blank
// active screen. EFI_OUT_OF_RESOURCES when either cannot be had.
Result<void> ScreenBufferAllocate();
void ScreenBufferRelease();
// Blanks every cell of the active buffer with the plain attribute.
void ScreenBufferInit();
// Blanks the buffer and the console, and marks the whole screen; it does not flush.
void ScreenClearAll();
// Null when out of memory.
SavedScreenPtr ScreenSave();
// Puts a saved copy back and redraws every cell; a null copy is ignored.
void ScreenRestore(SavedScreenPtr copy);

void ScreenMarkDirty(uint32_t first, uint32_t last);
void ScreenMarkAllDirty();
// Sends the marked rows to the console; with no console the marks stay for a later flush.
void ScreenFlush();

enum class TextAlign : uint8_t { Centre = 0, Left = 1, Right = 2 };

// Writers. Colour escapes in the text change the attribute of what follows; the glyph-width
// markers take no cell. Nothing is written beyond the screen's last cell.
void ScreenWriteString(uint32_t column, uint32_t row, std::u16string_view text, uint8_t attribute);
// Centre alignment cuts a text wider than the span to the span; right alignment never cuts.
void ScreenWriteAligned(uint32_t start, uint32_t end, uint32_t row, TextAlign alignment, std::u16string_view text,
                        uint8_t attribute);
// Wraps the text to `width` columns and writes up to `maxLines` of its lines, one a row.
void ScreenWriteLines(uint32_t column, uint32_t row, uint16_t width, uint32_t maxLines, std::u16string_view text,
                      uint8_t attribute);
void ScreenPutGlyph(char16_t character, size_t cell);
void ScreenFillRect(uint32_t column, uint32_t row, uint32_t width, uint32_t height, uint8_t attribute);
// A line frame; its cells keep their attributes.
void ScreenDrawFrame(uint32_t column, uint32_t row, uint32_t width, uint32_t height);
void ScreenDrawBox(uint32_t column, uint32_t row, uint32_t width, uint32_t height, uint8_t attribute, bool frame,
                   bool shadow);
// Re-packs the rows the POST messages used into a narrower screen; the caller then sets the
// column count to `columns`.
void ScreenNarrowColumns(uint32_t columns);

}  // namespace vorn::engine
