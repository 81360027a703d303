#include "netupdate/client/ipv4_text.h"

namespace vorn::net {
namespace {

constexpr int kOctets = 4;
constexpr unsigned kOctetMax = 255;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// One decimal number at `at`; leading zeros are allowed ("001" is 1).
std::optional<uint8_t> ReadOctet(std::u16string_view text, size_t& at) {
  if (at >= text.size() || !IsDigit(text[at])) return std::nullopt;
  unsigned value = 0;
  while (at < text.size() && IsDigit(text[at])) {
    value = value * 10 + unsigned(text[at] - u'0');
    if (value > kOctetMax) return std::nullopt;
    ++at;
  }
  return uint8_t(value);
}

}  // namespace

std::optional<efi::Ipv4Address> ParseIpv4(std::u16string_view text) {
  text = text.substr(0, kIpv4TextLimit);
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  efi::Ipv4Address address{};
  for (int i = 0; i < kOctets; ++i) {
    if (i > 0) {
      if (at >= text.size() || text[at] != u'.') return std::nullopt;
      ++at;
    }
    const auto octet = ReadOctet(text, at);
    if (!octet) return std::nullopt;
    address.addr[i] = *octet;
  }
  if (at < text.size() && !IsBlank(text[at])) return std::nullopt;
  return address;
}

}  // namespace vorn::net
