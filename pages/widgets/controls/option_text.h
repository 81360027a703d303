// The two formats an option text of another driver may carry: a colour prefix that gives a list
// row its own colours, and the marker option that may end a three-option list and switch a one-of
// into a fixed marker display. Texts come from outside, so every field is read only where the
// text has it: a prefix or marker that runs past the end of its text is no prefix or marker.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pages/tree/value_record.h"

namespace vorn::pages {

// "[:C?nn?TTTTTTTT?BBBBBBBB?text": nn the shown length, then the text and background colours.
struct ColourPrefix {
  uint32_t textColour = 0;
  uint32_t backgroundColour = 0;
  std::u16string_view shown;  // the n characters after the prefix (those the text has)
};
std::optional<ColourPrefix> ParseColourPrefix(std::u16string_view text);

// A marker is thirteen characters "[:K?ll?C????]" and its text: K 'N' for the normal display,
// ll the text's length, C 'R' for red.
struct OptionMarker {
  bool markerDisplay = false;
  uint32_t colour = 0;
  std::u16string_view text;
};
inline constexpr uint32_t kMarkerRed = 0xFFFF0037;
inline constexpr uint32_t kMarkerWhite = 0xFFFFFFFF;
inline constexpr size_t kMarkerTextLimit = 128;

// Whether the text has the shape of a marker ("[" ":" ... "]" at character 12).
bool IsMarkerText(std::u16string_view text);
// The marker's fields; a text without the marker shape reads as the normal display.
OptionMarker ParseOptionMarker(std::u16string_view text);
// A list of exactly three options whose third is a marker.
bool HasMarkerOption(const OptionsRecord& options);

}  // namespace vorn::pages
