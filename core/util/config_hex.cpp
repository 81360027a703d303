#include "core/util/config_hex.h"

#include <algorithm>

#include "core/util/text.h"

namespace vorn::engine {
namespace {

constexpr std::u16string_view kUpperDigits = u"0123456789ABCDEF";
constexpr std::u16string_view kLowerDigits = u"0123456789abcdef";
constexpr std::u16string_view kValueField = u"&VALUE=";
constexpr size_t kMaxNumberBytes = 8;
constexpr unsigned kBitsPerDigit = 4;
constexpr unsigned kDigitMask = 0xF;

void AppendCharacterHex(std::u16string& out, char16_t c, std::u16string_view digits) {
  for (size_t i = kHexDigitsPerCharacter; i-- > 0;) out.push_back(digits[(c >> (i * kBitsPerDigit)) & kDigitMask]);
}

void AppendByteHex(std::u16string& out, uint8_t b, std::u16string_view digits) {
  out.push_back(digits[b >> kBitsPerDigit]);
  out.push_back(digits[b & kDigitMask]);
}

// Appends one digit to a character built most significant digit first.
char16_t ShiftInDigit(char16_t c, int digit) { return char16_t(c << kBitsPerDigit | digit); }

}  // namespace

HexSpan MeasureHex(std::u16string_view text) {
  HexSpan span;
  while (span.digits < text.size() && HexDigitValue(text[span.digits]) >= 0) ++span.digits;
  span.bytes = (span.digits + 1) / 2;
  return span;
}

Result<HexSpan> HexTextToNumberBytes(std::u16string_view text, MutableBytes out) {
  const HexSpan span = MeasureHex(text);
  if (out.size() < span.bytes) return Fail(status::kBufferTooSmall);
  for (size_t i = 0; i < span.bytes; ++i) out[i] = 0;
  // Walk from the last digit, which is the low nibble of byte 0.
  for (size_t k = 0; k < span.digits; ++k) {
    const auto digit = uint8_t(HexDigitValue(text[span.digits - 1 - k]));
    out[k / 2] |= (k % 2 == 0) ? digit : uint8_t(digit << kBitsPerDigit);
  }
  return span;
}

std::u16string ConfigHexToString(std::u16string_view text, size_t* digits) {
  const HexSpan span = MeasureHex(text);
  if (digits != nullptr) *digits = span.digits;
  std::u16string out;
  for (size_t i = 0; i < span.digits; i += kHexDigitsPerCharacter) {
    char16_t c = 0;
    for (size_t k = i; k < i + kHexDigitsPerCharacter && k < span.digits; ++k)
      c = ShiftInDigit(c, HexDigitValue(text[k]));
    out.push_back(c);
  }
  return out;
}

std::u16string BytesToHexReversed(Bytes bytes) {
  std::u16string out;
  out.reserve(bytes.size() * 2);
  for (size_t i = bytes.size(); i-- > 0;) AppendByteHex(out, bytes[i], kUpperDigits);
  return out;
}

std::u16string ConfigValueToHex(Bytes value) {
  if (value.size() <= kMaxNumberBytes) return BytesToHexReversed(value);
  std::u16string out;
  for (size_t i = 0; i + 1 < value.size(); i += 2) {
    const auto c = char16_t(value[i] | value[i + 1] << 8);
    if (c == 0) break;
    AppendCharacterHex(out, c, kUpperDigits);
  }
  return out;
}

std::u16string ConfigNameToHex(std::u16string_view name) {
  std::u16string out;
  out.reserve(name.size() * kHexDigitsPerCharacter);
  for (char16_t c : name) AppendCharacterHex(out, c, kLowerDigits);
  return out;
}

std::u16string ConfigBufferToHex(Bytes bytes) {
  std::u16string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) AppendByteHex(out, b, kLowerDigits);
  return out;
}

std::u16string HexToNameChars(std::u16string_view text, size_t capacity) {
  std::u16string out;
  for (size_t i = 0; i + kHexDigitsPerCharacter <= text.size() && out.size() + 1 < capacity;
       i += kHexDigitsPerCharacter) {
    char16_t c = 0;
    for (size_t k = i; k < i + kHexDigitsPerCharacter; ++k) {
      const int digit = HexDigitValue(text[k]);
      if (digit < 0) return out;
      c = ShiftInDigit(c, digit);
    }
    out.push_back(c);
  }
  return out;
}

std::vector<uint8_t> HexToBytes(std::u16string_view digits) {
  std::vector<uint8_t> out;
  out.reserve((digits.size() + 1) / 2);
  auto nibble = [&](size_t i) { return uint8_t(std::max(HexDigitValue(digits[i]), 0)); };
  for (size_t i = 0; i < digits.size(); i += 2)
    out.push_back(i + 1 < digits.size() ? uint8_t(nibble(i) << kBitsPerDigit | nibble(i + 1)) : nibble(i));
  return out;
}

void StripConfigValues(std::u16string& configuration) {
  for (size_t at = configuration.find(kValueField); at != std::u16string::npos;
       at = configuration.find(kValueField, at)) {
    const size_t next = configuration.find(u'&', at + 1);
    configuration.erase(at, next == std::u16string::npos ? std::u16string::npos : next - at);
  }
}

}  // namespace vorn::engine
