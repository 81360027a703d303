// The text of HII configuration strings: the routing header (GUID=, NAME=, PATH=), the hex forms
// of its fields and of VALUE= numbers, and the splitting of multi-part strings at each header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/uefi/base.h"

namespace vorn::testfw::config {

using Text = std::u16string_view;

inline constexpr Text kGuidField = u"GUID=";
inline constexpr Text kNameField = u"&NAME=";
inline constexpr Text kPathField = u"&PATH=";
inline constexpr Text kOffsetField = u"&OFFSET=";
inline constexpr Text kWidthField = u"&WIDTH=";
inline constexpr Text kValueField = u"&VALUE=";
inline constexpr Text kAltCfgField = u"&ALTCFG=";
inline constexpr Text kNextHeader = u"&GUID=";

// Bytes in memory order, two lower-case digits each (GUID= and PATH=).
std::u16string BytesHex(Bytes bytes);
// A little-endian field as a number: most significant byte first (VALUE=).
std::u16string NumberHex(Bytes littleEndian);
// A name, four lower-case digits a character (NAME=).
std::u16string NameHex(std::u16string_view name);

// A number in lower-case hex without leading zeros (OFFSET= and WIDTH=).
std::u16string NumberText(uint64_t value);

// The routing header of a variable store, lower case, as drivers and the routing write it.
std::u16string Header(const efi::Guid& guid, std::u16string_view name, Bytes devicePath);

std::optional<uint8_t> HexDigit(char16_t c);
// Digits from the start of `text` up to the next '&' or the end; none when empty or not hex.
std::optional<size_t> HexRun(Text text);
// An OFFSET= or WIDTH= number; none when it has no digits or does not fit 64 bits.
std::optional<uint64_t> ParseNumber(Text digits);
// VALUE= digits into a little-endian field of `width` bytes; none when they need more room.
std::optional<std::vector<uint8_t>> ParseValue(Text digits, size_t width);
// An even run of digits, bytes in memory order.
std::optional<std::vector<uint8_t>> ParseBytes(Text digits);

// A parsed routing header. `length` is the text it took, up to the '&' or end after PATH.
struct ParsedHeader {
  efi::Guid guid;
  std::u16string name;
  std::vector<uint8_t> path;
  size_t length;
};
// The header that starts `text`, checked field by field.
std::optional<ParsedHeader> ParseHeader(Text text);

// Where each configuration of a multi-part string begins (at its 'G'), in order.
std::vector<size_t> ConfigStarts(Text multi);

// Lower-cases everything after each '=' up to the next '&', as results are returned.
void LowerValues(std::u16string& text);

// The size of a device path up to and including its end-of-path node; 0 when malformed.
size_t DevicePathSize(Bytes path);
// The bytes of a device path a caller handed over by pointer; empty when it has no end within
// the largest size a path may have here.
Bytes DevicePathAt(const void* path);

// Text up to the terminator of a caller's string.
Text Terminated(const char16_t* text);

}  // namespace vorn::testfw::config
