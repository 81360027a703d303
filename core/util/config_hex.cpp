#include "core/util/config_hex.h"

#include <algorithm>

namespace vorn::engine {
namespace {

constexpr std::u16string_view kUpperDigits = u"0123456789ABCDEF";
constexpr std::u16string_view kLowerDigits = u"0123456789abcdef";
constexpr std::u16string_view kValueField = u"&VALUE=";
constexpr size_t kDigitsPerCharacter = 4;
constexpr size_t kMaxNumberBytes = 8;

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

void AppendCharacterHex(std::u16string& out, char16_t c, std::u16string_view digits) {
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(digits[(c >> shift) & 0xF]);
}

}  // namespace

HexSpan MeasureHex(std::u16string_view text) {
  HexSpan span;
  while (span.digits < text.size() && HexDigit(text[span.digits]) >= 0) ++span.digits;
  span.bytes = (span.digits + 1) / 2;
  return span;
}

Result<HexSpan> HexTextToNumberBytes(std::u16string_view text, MutableBytes out) {
  const HexSpan span = MeasureHex(text);
  if (out.size() < span.bytes) return Fail(status::kBufferTooSmall);
  for (size_t i = 0; i < span.bytes; ++i) out[i] = 0;
  // Walk from the last digit, which is the low nibble of byte 0.
  for (size_t k = 0; k < span.digits; ++k) {
    const auto digit = uint8_t(HexDigit(text[span.digits - 1 - k]));
    out[k / 2] |= (k % 2 == 0) ? digit : uint8_t(digit << 4);
  }
  return span;
}

std::u16string ConfigHexToString(std::u16string_view text, size_t* digits) {
  const HexSpan span = MeasureHex(text);
  if (digits != nullptr) *digits = span.digits;
  std::u16string out;
  for (size_t i = 0; i < span.digits; i += kDigitsPerCharacter) {
    char16_t c = 0;
    for (size_t k = i; k < i + kDigitsPerCharacter && k < span.digits; ++k) c = char16_t(c << 4 | HexDigit(text[k]));
    out.push_back(c);
  }
  return out;
}

std::u16string BytesToHexReversed(Bytes bytes) {
  std::u16string out;
  out.reserve(bytes.size() * 2);
  for (size_t i = bytes.size(); i-- > 0;) {
    out.push_back(kUpperDigits[bytes[i] >> 4]);
    out.push_back(kUpperDigits[bytes[i] & 0xF]);
  }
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
  out.reserve(name.size() * kDigitsPerCharacter);
  for (char16_t c : name) AppendCharacterHex(out, c, kLowerDigits);
  return out;
}

std::u16string ConfigBufferToHex(Bytes bytes) {
  std::u16string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out.push_back(kLowerDigits[b >> 4]);
    out.push_back(kLowerDigits[b & 0xF]);
  }
  return out;
}

std::u16string HexToNameChars(std::u16string_view text, size_t capacity) {
  std::u16string out;
  for (size_t i = 0; i + kDigitsPerCharacter <= text.size() && out.size() + 1 < capacity; i += kDigitsPerCharacter) {
    char16_t c = 0;
    for (size_t k = i; k < i + kDigitsPerCharacter; ++k) {
      const int digit = HexDigit(text[k]);
      if (digit < 0) return out;
      c = char16_t(c << 4 | digit);
    }
    out.push_back(c);
  }
  return out;
}

std::vector<uint8_t> HexToBytes(std::u16string_view digits) {
  std::vector<uint8_t> out;
  out.reserve((digits.size() + 1) / 2);
  auto nibble = [&](size_t i) { return uint8_t(std::max(HexDigit(digits[i]), 0)); };
  for (size_t i = 0; i < digits.size(); i += 2)
    out.push_back(i + 1 < digits.size() ? uint8_t(nibble(i) << 4 | nibble(i + 1)) : nibble(i));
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
