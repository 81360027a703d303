// Measuring text for the text screen: columns a text takes, how much of it fits a width, the
// colour escapes other drivers embed in their strings, and word wrapping to a width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/result.h"
#include "platform/services/firmware.h"

namespace vorn::engine {

// The escape that starts a colour change: ESC '[' ... 'm'.
inline constexpr char16_t kEscape = 0x1B;
// Markers other drivers put in front of a glyph to say how wide it is; they take no cell.
inline constexpr char16_t kNarrowGlyphMarker = 0xFFF0;
inline constexpr char16_t kWideGlyphMarker = 0xFFF1;

// Columns the text takes on the text screen (a wide glyph takes two).
uint32_t TextColumns(std::u16string_view text);
bool GlyphIsWide(char16_t character);

// The number of leading characters whose columns add up to at most `width`.
uint16_t TextCharsInWidth(std::u16string_view text, uint32_t width);

// The numbers of one colour escape; a field the escape does not give is kEscapeFieldAbsent.
inline constexpr uint8_t kEscapeFieldAbsent = 0xFF;
struct ColourEscape {
  uint8_t intensity = kEscapeFieldAbsent;
  uint8_t foreground = kEscapeFieldAbsent;
  uint8_t background = kEscapeFieldAbsent;
};

// When the text starts with a colour escape, fills `escape` and returns the number of characters
// the escape takes after its ESC (the position of its 'm'); otherwise 0. "ESC [ m" gives 2 and no
// field. The numbers are read as intensity ; foreground ; background, a single number being the
// background; at most eight characters follow the '['.
size_t AnsiColourEscapeParse(std::u16string_view text, ColourEscape& escape);

// A text broken into lines: each line ends with a line feed, and a line that follows a colour
// escape starts with that escape again.
struct WrappedText {
  fw::PoolPtr<char16_t> text;  // terminated
  size_t length = 0;
  uint16_t lineCount = 0;

  std::u16string_view View() const { return {text.get(), length}; }
};

// Breaks the text at blanks so that no line is wider than `width` columns; a word wider than the
// width is cut. CR LF, LF and CR end a line. EFI_OUT_OF_RESOURCES when the result has no room.
Result<WrappedText> TextWrapToWidth(std::u16string_view text, uint16_t width);

}  // namespace vorn::engine
