#include "pages/format/value_formatter.h"

#include <algorithm>

namespace vorn::pages {
namespace {

constexpr size_t kDateLength = 10;      // MM/DD/YYYY
constexpr size_t kTimeLength = 8;       // HH:MM:SS
constexpr size_t kShortTimeLength = 5;  // HH:MM

bool IsNumeric(ValueType type) {
  const auto code = static_cast<uint32_t>(type);
  return (code >= 101 && code <= 104) || (code >= 110 && code <= 113);
}

bool IsText(ValueType type) {
  return type == ValueType::Text || type == ValueType::OneOfIndex || type == ValueType::Password ||
         type == ValueType::FieldText;
}

std::u16string UnsignedDecimal(uint64_t value) {
  std::u16string text;
  do {
    text.push_back(char16_t(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  std::reverse(text.begin(), text.end());
  return text;
}

std::u16string Hexadecimal(uint64_t value) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string text;
  do {
    text.push_back(kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  std::reverse(text.begin(), text.end());
  return text;
}

// "%02d" of a field: at least two digits, more when the field has them.
void AppendTwoDigits(std::u16string& text, uint32_t value) {
  if (value < 10) text.push_back(u'0');
  text += UnsignedDecimal(value);
}

uint16_t DigitCount(uint64_t value, uint32_t base) {
  uint16_t count = 0;
  for (; value != 0; value /= base) ++count;
  return count;
}

std::optional<int> HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return std::nullopt;
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A signed decimal number at the start of the text (each character narrowed to its low byte):
// blanks, an optional sign, digits up to the first non-digit. Too many digits read as all ones.
uint64_t ParseDecimal(std::u16string_view text) {
  size_t at = 0;
  auto narrow = [&](size_t i) { return char(text[i] & 0xFF); };
  while (at < text.size() && IsBlank(narrow(at))) ++at;
  bool negative = false;
  if (at < text.size() && (narrow(at) == '+' || narrow(at) == '-')) negative = narrow(at++) == '-';
  uint64_t magnitude = 0;
  bool overflow = false;
  for (; at < text.size() && narrow(at) >= '0' && narrow(at) <= '9'; ++at) {
    const auto digit = uint64_t(narrow(at) - '0');
    if (magnitude > (UINT64_MAX - digit) / 10) overflow = true;
    if (!overflow) magnitude = magnitude * 10 + digit;
  }
  if (overflow) magnitude = UINT64_MAX;
  return negative ? 0 - magnitude : magnitude;
}

}  // namespace

std::u16string CValueFormatter::FormatDecimal(int64_t value) {
  // The magnitude of the most negative value does not fit a signed 64-bit number.
  const uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
  std::u16string text = UnsignedDecimal(magnitude);
  if (value < 0) text.insert(text.begin(), u'-');
  return text;
}

std::optional<uint64_t> CValueFormatter::ReadNumericValue(uint64_t bits, ValueType type) const {
  switch (type) {
    case ValueType::Unsigned8: return bits & 0xFF;
    case ValueType::Unsigned16: return bits & 0xFFFF;
    case ValueType::Unsigned32: return bits & 0xFFFFFFFF;
    case ValueType::Unsigned64: return bits;
    case ValueType::Signed8: return uint64_t(int64_t(int8_t(bits)));
    case ValueType::Signed16: return uint64_t(int64_t(int16_t(bits)));
    case ValueType::Signed32: return uint64_t(int64_t(int32_t(bits)));
    case ValueType::Signed64: return bits;
    default: return std::nullopt;
  }
}

std::optional<std::u16string> CValueFormatter::NumericToText(uint64_t bits, ValueType type, DisplayMode mode) const {
  const std::optional<uint64_t> value = ReadNumericValue(bits, type);
  if (!value) return std::nullopt;
  switch (mode) {
    case DisplayMode::SignedDecimal: return FormatDecimal(int64_t(*value));
    case DisplayMode::UnsignedDecimal: return UnsignedDecimal(*value);
    case DisplayMode::Hexadecimal: return Hexadecimal(*value);
  }
  return FormatDecimal(int64_t(*value));
}

std::u16string CValueFormatter::TimeToText(const efi::Time& time, bool shortForm) const {
  std::u16string text;
  AppendTwoDigits(text, time.hour);
  text.push_back(u':');
  AppendTwoDigits(text, time.minute);
  if (!shortForm) {
    text.push_back(u':');
    AppendTwoDigits(text, time.second);
  }
  // A field of more digits than "HH:MM:SS" shows is cut at the template's length.
  text.resize(std::min(text.size(), shortForm ? kShortTimeLength : kTimeLength));
  return text;
}

std::u16string CValueFormatter::DateToText(const efi::Time& date) const {
  std::u16string text;
  AppendTwoDigits(text, date.month);
  text.push_back(u'/');
  AppendTwoDigits(text, date.day);
  text.push_back(u'/');
  const std::u16string year = UnsignedDecimal(date.year);
  text.append(year.size() < 4 ? 4 - year.size() : 0, u'0');
  text += year;
  text.resize(std::min(text.size(), kDateLength));  // cut at "MM/DD/YYYY", as the time is
  return text;
}

std::optional<std::u16string> CValueFormatter::ValueToText(const NodeValue& value, ValueType type,
                                                           DisplayMode mode) const {
  if (IsNumeric(type)) {
    const auto* bits = std::get_if<uint64_t>(&value);
    return bits != nullptr ? NumericToText(*bits, type, mode) : std::nullopt;
  }
  if (IsText(type)) {
    const auto* text = std::get_if<std::u16string>(&value);
    return text != nullptr ? std::optional<std::u16string>(*text) : std::nullopt;
  }
  if (type == ValueType::CheckBox) {
    const auto* bits = std::get_if<uint64_t>(&value);
    if (bits == nullptr) return std::nullopt;
    return std::u16string((*bits & 0xFF) != 0 ? u"1" : u"0");
  }
  const auto* time = std::get_if<efi::Time>(&value);
  if (time == nullptr) return std::nullopt;
  switch (type) {
    case ValueType::Date: return DateToText(*time);
    case ValueType::Time: return TimeToText(*time, false);
    case ValueType::HoursMinutes: return TimeToText(*time, true);
    default: return std::nullopt;
  }
}

uint16_t CValueFormatter::ValueTextLength(uint64_t bits, DisplayMode mode, ValueType type) const {
  const uint64_t value = ReadNumericValue(bits, type).value_or(bits);
  if (value == 0) return 0;
  switch (mode) {
    case DisplayMode::SignedDecimal: {
      const auto number = int64_t(value);
      const uint64_t magnitude = number < 0 ? 0 - value : value;
      return uint16_t((number < 0 ? 1 : 0) + DigitCount(magnitude, 10));
    }
    case DisplayMode::UnsignedDecimal: return DigitCount(value, 10);
    case DisplayMode::Hexadecimal: return DigitCount(value, 16);
  }
  return 0;
}

std::optional<uint64_t> CValueFormatter::ParseHexText(std::u16string_view text) {
  uint64_t value = 0;
  for (const char16_t c : text) {
    const std::optional<int> digit = HexDigit(c);
    if (!digit) return std::nullopt;
    if (value > (UINT64_MAX >> 4)) return std::nullopt;  // more than 64 bits of digits
    value = value << 4 | uint64_t(*digit);
  }
  return value;
}

std::optional<NodeValue> CValueFormatter::TextToValue(std::u16string_view text, ValueType type,
                                                      DisplayMode mode) const {
  if (IsNumeric(type)) {
    if (mode == DisplayMode::Hexadecimal) {
      const std::optional<uint64_t> value = ParseHexText(text);
      if (!value) return std::nullopt;
      return NodeValue{*value};
    }
    return NodeValue{ParseDecimal(text)};
  }
  if (type == ValueType::Text || type == ValueType::OneOfIndex || type == ValueType::Password) {
    return NodeValue{std::u16string(text)};
  }
  // Check boxes, dates and times are not typed as text; dialog fields and short times have no value.
  return std::nullopt;
}

}  // namespace vorn::pages
