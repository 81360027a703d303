#include "core/boot/option_names.h"

namespace vorn::engine {
namespace {

constexpr size_t kNumberDigits = 4;

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

std::optional<uint8_t> HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return uint8_t(c - u'0');
  c = AsciiLower(c);
  if (c >= u'a' && c <= u'f') return uint8_t(c - u'a' + 10);
  return std::nullopt;
}

}  // namespace

std::optional<uint16_t> OptionNumberOf(std::u16string_view name, std::u16string_view prefix) {
  if (name.size() != prefix.size() + kNumberDigits) return std::nullopt;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (AsciiLower(name[i]) != AsciiLower(prefix[i])) return std::nullopt;
  uint16_t number = 0;
  for (char16_t c : name.substr(prefix.size())) {
    const auto digit = HexDigit(c);
    if (!digit) return std::nullopt;
    number = uint16_t(number << 4 | *digit);
  }
  return number;
}

}  // namespace vorn::engine
