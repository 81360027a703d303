#include "tests/firmware/hii/cell_font.h"

namespace vorn::testfw::cell_font {
namespace {

struct Range {
  char16_t first, last;
};

constexpr Range kNarrow[] = {
    {0x0020, 0x007E},  // ASCII
    {0x00A0, 0x024F},  // Latin-1 and Latin Extended
    {0x0370, 0x03FF},  // Greek
    {0x0400, 0x052F},  // Cyrillic
    {0x2000, 0x206F},  // general punctuation
    {0x20A0, 0x20CF},  // currency
    {0x2100, 0x22FF},  // letter-like symbols, arrows, mathematics
    {0x2500, 0x25FF},  // box drawing, blocks, shapes
    {kReplacement, kReplacement},
};

constexpr Range kWide[] = {
    {0x1100, 0x115F},  // Hangul Jamo
    {0x2E80, 0x303E},  // CJK radicals, symbols and punctuation
    {0x3041, 0x33FF},  // kana, bopomofo, compatibility
    {0x3400, 0x4DBF},  // CJK extension A
    {0x4E00, 0x9FFF},  // CJK unified ideographs
    {0xA000, 0xA4CF},  // Yi
    {0xAC00, 0xD7A3},  // Hangul syllables
    {0xF900, 0xFAFF},  // CJK compatibility ideographs
    {0xFE30, 0xFE4F},  // CJK compatibility forms
    {0xFF00, 0xFF60},  // full-width forms
    {0xFFE0, 0xFFE6},
};

template <size_t N>
bool In(const Range (&ranges)[N], char16_t c) {
  for (const Range& r : ranges)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

constexpr uint32_t kInkTop = 3;
constexpr uint32_t kHashMultiplier = 0x9E3779B1;
constexpr uint32_t kPatternBits = 29;

bool IsBlank(char16_t c) { return c == 0x0020 || c == 0x00A0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B); }

}  // namespace

Cover CoverOf(char16_t c) {
  if (In(kNarrow, c)) return Cover::Narrow;
  if (In(kWide, c)) return Cover::Wide;
  return Cover::None;
}

bool Ink(char16_t c, uint32_t x, uint32_t y) {
  const uint32_t width = WidthOf(CoverOf(c));
  if (IsBlank(c) || x >= width || y < kInkTop || y >= kAscent) return false;
  if (c == kReplacement) return x == 1 || x == width - 2 || y == kInkTop || y == kAscent - 1;  // a hollow box
  if (x == 0 || x == width - 1) return false;  // a column of space between neighbours
  if (x == 1) return true;                     // every visible glyph has a stem, so none is empty
  const uint32_t hash = uint32_t(c) * kHashMultiplier;
  return (hash >> ((x + 3 * y) % kPatternBits)) & 1;
}

}  // namespace vorn::testfw::cell_font
