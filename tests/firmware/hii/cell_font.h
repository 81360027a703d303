// The one font of the in-memory firmware: fixed cells 19 pixels high, 8 wide for the alphabetic
// scripts and 16 for the CJK ranges, with a made-up but stable pattern of ink per character, so
// widths can be measured and renderings compared. It is not meant to be read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn::testfw::cell_font {

inline constexpr uint32_t kHeight = 19;
inline constexpr uint32_t kNarrowWidth = 8;
inline constexpr uint32_t kWideWidth = 16;
inline constexpr uint32_t kAscent = 15;                  // rows above the baseline
inline constexpr uint32_t kDescent = kHeight - kAscent;  // the baseline, from the bottom of a cell
inline constexpr char16_t kReplacement = 0xFFFD;         // drawn for characters the font lacks
inline constexpr char16_t kName[] = u"sysdefault";

enum class Cover { None, Narrow, Wide };

Cover CoverOf(char16_t c);
inline uint32_t WidthOf(Cover cover) {
  return cover == Cover::Wide ? kWideWidth : cover == Cover::Narrow ? kNarrowWidth : 0;
}
// Whether the pixel at (x, y) of a character's cell is ink; spaces have none.
bool Ink(char16_t c, uint32_t x, uint32_t y);

}  // namespace vorn::testfw::cell_font
