// Text layout: measures, breaks and draws UTF-16 text in a rectangle for labels and for the text
// editing controls, which also find the character under a pointer and place the caret with it.
// Widths are the glyph cache's whole-pixel advances with the hinting deltas of neighbouring
// glyphs. Text may carry colour escapes, ESC '[' ... 'm' or the literal "\x1b[" ... 'm': they are
// not drawn, and where one selects a colour (parameters "a;code;b") the text after it takes that
// colour.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/geometry.h"
#include "graphics/paint.h"

namespace vorn::toolkit {

enum class WrapMode : uint8_t {
  kOneLineAtWords = 0,
  kLinesAtWords = 1,
  kOneLineAtCharacters = 2,
  kLinesAtCharacters = 3,
};

// The wrap mode a label's two flags choose.
constexpr WrapMode WrapModeFor(bool multiLine, bool wordWrap) {
  return WrapMode((multiLine ? 1 : 0) + (wordWrap ? 0 : 2));
}

// Where the block of text sits in the rectangle's height; any other value is the bottom.
namespace vertical_mode {
inline constexpr uint8_t kTop = 0;
inline constexpr uint8_t kCentre = 1;
inline constexpr uint8_t kBottom = 2;
}  // namespace vertical_mode

// IndexAtX's answer for a position inside a line: the index there, or the one before it.
enum class IndexKind : int32_t { kAtPosition = 3, kBeforePosition = 4 };

// The colour a colour code selects; an unknown code selects the first row's black.
gfx::Argb AnsiColor(uint32_t code);

class CTextLayout {
 public:
  static constexpr size_t kMaxLines = 50;
  // How tall the caret is drawn, upward from the baseline.
  static constexpr float kCaretHeight = 16;

  struct Line {
    size_t start = 0;
    // Excludes a line-ending newline, and a line-ending space that more text follows.
    size_t end = 0;
    // The baseline, truncated to a whole pixel.
    float y = 0;
  };

  gfx::RectF rect;
  float lineSpacingMul = 1.0f;
  float lineSpacingAdd = 0.0f;
  WrapMode wrapMode = WrapMode::kLinesAtWords;
  uint8_t verticalMode = vertical_mode::kTop;
  bool caretShown = false;
  uint16_t caretIndex = 0;

  // The text is copied without its escapes; the paint is copied too.
  void SetText(std::u16string_view text, const gfx::Paint& paint);
  std::u16string_view Text() const { return text_; }
  const gfx::Paint& Paint() const { return paint_; }

  // Pixels from `start` up to `end` of the text.
  int32_t MeasureWidth(size_t start, size_t end) const;
  // The units of the next line from `start`, broken at characters or at words to fit `width`.
  size_t CharFit(size_t start, size_t end, float width) const;
  size_t WordFit(size_t start, size_t end, float width) const;
  // Lines at the rectangle's width: 0 for no width, 1 for an empty text.
  uint32_t CountLines() const;
  float LineHeight() const { return paint_.textSize * lineSpacingMul + lineSpacingAdd; }
  float TextHeight() const { return float(CountLines()) * LineHeight(); }

  // Lays the text out in the rectangle with the paint's colour and draws it with the caret;
  // records the lines (at most kMaxLines).
  void Draw(gfx::Canvas& canvas, const gfx::Paint& paint);

  // Both need the lines of the last Draw.
  size_t IndexAtX(IndexKind kind, uint16_t line, float x) const;
  size_t CaretIndexAtX(uint16_t line, float x) const;
  // The index of the last line recorded, and the records.
  uint16_t LastLine() const { return lastLine_; }
  const Line& LineAt(uint16_t line) const { return lines_[line < kMaxLines ? line : kMaxLines - 1]; }

 private:
  int32_t MeasureIn(std::u16string_view text, size_t start, size_t end) const;
  size_t WordFitIn(std::u16string_view text, size_t start, size_t end, float width) const;
  size_t CharFitIn(std::u16string_view text, size_t start, size_t end, float width) const;
  void DrawCaret(gfx::Canvas& canvas, std::u16string_view work, size_t lineStart, size_t offset, float xAnchor, float y,
                 float lh, const gfx::Paint& paint) const;
  size_t WalkToX(uint16_t line, float x, int32_t& width) const;

  std::u16string text_;
  // The colour an escape selected just before each unit of the text.
  std::vector<std::pair<size_t, gfx::Argb>> colorChanges_;
  gfx::Paint paint_;
  std::array<Line, kMaxLines> lines_{};
  uint16_t lastLine_ = 0;
};

}  // namespace vorn::toolkit
