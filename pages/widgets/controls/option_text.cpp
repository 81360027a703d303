/*
 * Reads the colour prefix and the marker that an option text may start with, by fixed character
 * positions. Both parsers check length and shape first, because HexDigits indexes the text without
 * a bounds check, and only then cut out the fields. The string views they return point into the
 * caller's text, which must outlive them.
 */
#include "pages/widgets/controls/option_text.h"

namespace vorn::pages {
namespace {

constexpr size_t kPrefixLength = 25;  // "[:C" nn, text colour, background colour and separators
constexpr size_t kPrefixLengthAt = 4;
constexpr size_t kPrefixTextColourAt = 7;
constexpr size_t kPrefixBackgroundAt = 16;

constexpr size_t kMarkerLength = 13;  // the fields before the marker's own text
constexpr size_t kMarkerKindAt = 2;
constexpr size_t kMarkerLengthAt = 4;
constexpr size_t kMarkerColourAt = 7;
constexpr size_t kMarkerCloseAt = 12;
constexpr size_t kMarkerOptionCount = 3;

// Upper-case hexadecimal digits only; any other character counts as 0.
uint32_t HexDigits(std::u16string_view text, size_t at, size_t count) {
  // Each step shifts in four bits, so "1F" gives 31 but "1f" gives 16, and eight digits fill the
  // 32 bits exactly.
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) {
    const char16_t c = text[at + i];
    uint32_t digit = 0;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    value = value << 4 | digit;
  }
  return value;
}

}  // namespace

std::optional<ColourPrefix> ParseColourPrefix(std::u16string_view text) {
  if (text.size() < kPrefixLength || !text.starts_with(u"[:C")) return std::nullopt;
  const size_t length = HexDigits(text, kPrefixLengthAt, 2);
  // substr stops at the end of the text: a length of 16 with 10 characters left shows those 10.
  return ColourPrefix{
      .textColour = HexDigits(text, kPrefixTextColourAt, 8),
      .backgroundColour = HexDigits(text, kPrefixBackgroundAt, 8),
      .shown = text.substr(kPrefixLength, length),
  };
}

bool IsMarkerText(std::u16string_view text) {
  return text.size() >= kMarkerLength && text[0] == u'[' && text[1] == u':' && text[kMarkerCloseAt] == u']';
}

OptionMarker ParseOptionMarker(std::u16string_view text) {
  if (!IsMarkerText(text)) return OptionMarker{};
  size_t length = HexDigits(text, kMarkerLengthAt, 2);
  // Two digits can ask for up to 255 characters; "FF" is cut to 128 here.
  if (length > kMarkerTextLimit) length = kMarkerTextLimit;
  return OptionMarker{
      .markerDisplay = text[kMarkerKindAt] != u'N',
      .colour = text[kMarkerColourAt] == u'R' ? kMarkerRed : kMarkerWhite,
      .text = text.substr(kMarkerLength, length),
  };
}

bool HasMarkerOption(const OptionsRecord& options) {
  // The size is tested first, so back() is not reached on an empty list.
  return options.items.size() == kMarkerOptionCount && IsMarkerText(options.items.back().text);
}

}  // namespace vorn::pages
