// Hex text as the HII configuration strings carry it: numbers in VALUE= fields (little-endian,
// most significant digit first), UTF-16 text four digits a character (NAME= and string values),
// and byte buffers in memory order (GUID= and PATH=). Also the clean-up of a configuration that
// turns it back into a request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/bytes.h"

namespace vorn::engine {

// NAME= and string values take four hex digits a UTF-16 character.
inline constexpr size_t kHexDigitsPerCharacter = 4;

// The hex digits a text starts with, and the bytes they make.
struct HexSpan {
  size_t digits = 0;
  size_t bytes = 0;
};
HexSpan MeasureHex(std::u16string_view text);

// The hex digits at the start of `text` as a little-endian number: the last digit is the low
// nibble of byte 0. EFI_BUFFER_TOO_SMALL when `out` is shorter than MeasureHex(text).bytes.
Result<HexSpan> HexTextToNumberBytes(std::u16string_view text, MutableBytes out);

// The hex digits at the start of `text` as UTF-16 text, four digits a character in text order.
// `digits` receives how many digits were read.
std::u16string ConfigHexToString(std::u16string_view text, size_t* digits = nullptr);

// Upper-case hex that reads as the little-endian number the bytes hold.
std::u16string BytesToHexReversed(Bytes bytes);

// A question value as VALUE= carries it: up to 8 bytes, the digits of the little-endian number;
// longer, the value read as UTF-16 text, four digits a character.
std::u16string ConfigValueToHex(Bytes value);

// Lower-case hex of a name, four digits a character (NAME=).
std::u16string ConfigNameToHex(std::u16string_view name);

// Lower-case hex of bytes in memory order (GUID=, PATH=).
std::u16string ConfigBufferToHex(Bytes bytes);

// Groups of four hex digits (either case) as characters, the first digit the most significant;
// stops at the first group that is not four hex digits, or after capacity - 1 characters.
std::u16string HexToNameChars(std::u16string_view text, size_t capacity);

// Two digits a byte, the first the high nibble; with an odd count the last digit alone forms the
// last byte.
std::vector<uint8_t> HexToBytes(std::u16string_view digits);

// Removes every "&VALUE=" field, from its '&' up to the next '&' or the end.
void StripConfigValues(std::u16string& configuration);

}  // namespace vorn::engine
