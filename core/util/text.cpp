#include "core/util/text.h"

#include <cstring>

namespace vorn::engine {
namespace {

constexpr char16_t kEscape = 0x1B;
constexpr std::u16string_view kLiteralEscapeStart = u"\\x1b[";

// The length of the escape that starts at `i` (through its 'm', or to the end when it never
// closes), or 0 when none starts there.
size_t EscapeLength(std::u16string_view text, size_t i) {
  size_t start;
  if (text[i] == kEscape && i + 1 < text.size() && text[i + 1] == u'[')
    start = 2;
  else if (text.substr(i).starts_with(kLiteralEscapeStart))
    start = kLiteralEscapeStart.size();
  else
    return 0;
  const size_t close = text.find(u'm', i + start);
  return close == std::u16string_view::npos ? text.size() - i : close - i + 1;
}

}  // namespace

int HexDigitValue(char16_t c) {
  constexpr int kFirstLetterDigit = 10;
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + kFirstLetterDigit;
  if (c >= u'A' && c <= u'F') return c - u'A' + kFirstLetterDigit;
  return -1;
}

std::u16string_view WideView(const efi::Char16* text) {
  return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}

int WideStrCompareN(std::u16string_view a, std::u16string_view b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const char16_t ca = i < a.size() ? a[i] : 0;
    const char16_t cb = i < b.size() ? b[i] : 0;
    if (ca != cb) return int(ca) - int(cb);
    if (ca == 0) return 0;
  }
  return 0;
}

std::optional<size_t> WideStrFind(std::u16string_view text, std::u16string_view pattern) {
  const size_t at = text.find(pattern);
  if (at == std::u16string_view::npos) return std::nullopt;
  return at;
}

Result<fw::PoolPtr<efi::Char16>> WideStrDuplicate(std::u16string_view text) {
  auto copy = TRY(fw::PoolNew<efi::Char16>((text.size() + 1) * sizeof(efi::Char16)));
  std::memcpy(copy.get(), text.data(), text.size() * sizeof(efi::Char16));
  return copy;
}

Result<fw::PoolPtr<char>> AsciiStrDuplicate(std::string_view text) {
  auto copy = TRY(fw::PoolNew<char>(text.size() + 1));
  std::memcpy(copy.get(), text.data(), text.size());
  return copy;
}

std::u16string AsciiToWideDuplicate(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (char c : text) wide.push_back(char16_t(uint8_t(c)));
  return wide;
}

std::string WideToAsciiDuplicate(std::u16string_view text) {
  std::string ascii;
  ascii.reserve(text.size());
  for (char16_t c : text) ascii.push_back(char(uint8_t(c)));
  return ascii;
}

void WideStrWipeAndFree(efi::Char16*& text) {
  if (text == nullptr) return;
  // volatile, so that the wipe of a block about to be freed is not optimised away.
  volatile efi::Char16* p = text;
  while (*p != 0) *p++ = 0;
  fw::FreeAndNull(text);
}

uint64_t TextToNumber(std::u16string_view text, unsigned base) {
  uint64_t value = 0;
  switch (base) {
    case 10:
      for (char16_t c : text) {
        if (c < u'0' || c > u'9') break;
        value = value * 10 + (c - u'0');
      }
      return value;
    case 16:
      for (char16_t c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0) break;
        value = value * 16 + uint64_t(digit);
      }
      return value;
    case kSignedDecimal: {
      const bool negative = !text.empty() && text[0] == u'-';
      value = TextToNumber(negative ? text.substr(1) : text, 10);
      return negative ? uint64_t(0) - value : value;
    }
    default: return 0;
  }
}

std::u16string FormatTwoDigits(uint32_t n) {
  std::u16string text;
  do {
    text.insert(text.begin(), char16_t(u'0' + n % 10));
    n /= 10;
  } while (n != 0);
  if (text.size() < 2) text.insert(text.begin(), u'0');
  return text;
}

std::u16string StripColorEscapes(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (const size_t escape = EscapeLength(text, i)) {
      i += escape;
      continue;
    }
    out.push_back(text[i++]);
  }
  return out;
}

std::u16string ColorEscapeExtract(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != kEscape || text[i + 1] != u'[') continue;
    const size_t close = text.find(u'm', i + 2);
    if (close == std::u16string_view::npos) break;
    const std::u16string_view escape = text.substr(i, close - i + 1);
    if (out.size() + escape.size() <= kColorEscapeCapacity) out += escape;
    i = close;
  }
  return out;
}

}  // namespace vorn::engine
