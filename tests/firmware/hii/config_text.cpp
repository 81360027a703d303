#include "tests/firmware/hii/config_text.h"

#include "platform/uefi/protocols/device_path.h"

namespace vorn::testfw::config {
namespace {

constexpr char16_t kDigits[] = u"0123456789abcdef";
constexpr size_t kGuidDigits = 2 * sizeof(efi::Guid);
constexpr size_t kDigitsPerNameChar = 4;
constexpr size_t kMaxNumberDigits = 16;

void AppendByte(std::u16string& out, uint8_t byte) {
  out.push_back(kDigits[byte >> 4]);
  out.push_back(kDigits[byte & 0xF]);
}

bool StartsWith(Text text, Text prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::u16string BytesHex(Bytes bytes) {
  std::u16string out;
  for (uint8_t b : bytes) AppendByte(out, b);
  return out;
}

std::u16string NumberHex(Bytes littleEndian) {
  std::u16string out;
  for (size_t i = littleEndian.size(); i-- > 0;) AppendByte(out, littleEndian[i]);
  return out;
}

std::u16string NameHex(std::u16string_view name) {
  std::u16string out;
  for (char16_t c : name) {
    AppendByte(out, uint8_t(c >> 8));
    AppendByte(out, uint8_t(c));
  }
  return out;
}

std::u16string NumberText(uint64_t value) {
  std::u16string out;
  do {
    out.insert(out.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return out;
}

std::u16string Header(const efi::Guid& guid, std::u16string_view name, Bytes devicePath) {
  std::u16string out(kGuidField);
  out += BytesHex(AsBytes(&guid, sizeof guid));
  out += kNameField;
  out += NameHex(name);
  out += kPathField;
  out += BytesHex(devicePath);
  return out;
}

std::optional<uint8_t> HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return uint8_t(c - u'0');
  if (c >= u'a' && c <= u'f') return uint8_t(c - u'a' + 10);
  if (c >= u'A' && c <= u'F') return uint8_t(c - u'A' + 10);
  return std::nullopt;
}

std::optional<size_t> HexRun(Text text) {
  size_t n = 0;
  while (n < text.size() && text[n] != u'&') {
    if (!HexDigit(text[n])) return std::nullopt;
    ++n;
  }
  if (n == 0) return std::nullopt;
  return n;
}

std::optional<uint64_t> ParseNumber(Text digits) {
  size_t first = 0;
  while (first + 1 < digits.size() && digits[first] == u'0') ++first;  // leading zeros cost nothing
  if (digits.empty() || digits.size() - first > kMaxNumberDigits) return std::nullopt;
  uint64_t value = 0;
  for (char16_t c : digits.substr(first)) {
    const auto d = HexDigit(c);
    if (!d) return std::nullopt;
    value = value << 4 | *d;
  }
  return value;
}

std::optional<std::vector<uint8_t>> ParseValue(Text digits, size_t width) {
  std::vector<uint8_t> out(width, 0);
  size_t nibble = 0;  // counted from the least significant end
  for (size_t i = digits.size(); i-- > 0; ++nibble) {
    const auto d = HexDigit(digits[i]);
    if (!d) return std::nullopt;
    if (nibble / 2 >= width) {
      if (*d != 0) return std::nullopt;
      continue;
    }
    out[nibble / 2] |= uint8_t(*d << (4 * (nibble % 2)));
  }
  return out;
}

std::optional<std::vector<uint8_t>> ParseBytes(Text digits) {
  if (digits.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  for (size_t i = 0; i < digits.size(); i += 2) {
    const auto high = HexDigit(digits[i]);
    const auto low = HexDigit(digits[i + 1]);
    if (!high || !low) return std::nullopt;
    out.push_back(uint8_t(*high << 4 | *low));
  }
  return out;
}

std::optional<ParsedHeader> ParseHeader(Text text) {
  ParsedHeader header{};
  size_t at = 0;
  if (!StartsWith(text, kGuidField)) return std::nullopt;
  at += kGuidField.size();
  const auto guidDigits = HexRun(text.substr(at));
  if (!guidDigits || *guidDigits != kGuidDigits) return std::nullopt;
  const auto guidBytes = ParseBytes(text.substr(at, kGuidDigits));
  std::memcpy(&header.guid, guidBytes->data(), sizeof header.guid);
  at += kGuidDigits;

  if (!StartsWith(text.substr(at), kNameField)) return std::nullopt;
  at += kNameField.size();
  const size_t nameDigits = HexRun(text.substr(at)).value_or(0);
  if (nameDigits % kDigitsPerNameChar != 0) return std::nullopt;
  const auto nameBytes = ParseBytes(text.substr(at, nameDigits));
  for (size_t i = 0; i < nameBytes->size(); i += 2)
    header.name.push_back(char16_t((*nameBytes)[i] << 8 | (*nameBytes)[i + 1]));
  at += nameDigits;

  if (!StartsWith(text.substr(at), kPathField)) return std::nullopt;
  at += kPathField.size();
  const auto pathDigits = HexRun(text.substr(at));
  if (!pathDigits) return std::nullopt;
  auto path = ParseBytes(text.substr(at, *pathDigits));
  if (!path) return std::nullopt;
  header.path = std::move(*path);
  at += *pathDigits;
  header.length = at;
  return header;
}

std::vector<size_t> ConfigStarts(Text multi) {
  std::vector<size_t> starts;
  if (!StartsWith(multi, kGuidField)) return starts;
  starts.push_back(0);
  for (size_t at = multi.find(kNextHeader); at != Text::npos; at = multi.find(kNextHeader, at + 1))
    starts.push_back(at + 1);
  return starts;
}

void LowerValues(std::u16string& text) {
  bool inValue = false;
  for (char16_t& c : text) {
    if (c == u'=') {
      inValue = true;
    } else if (c == u'&') {
      inValue = false;
    } else if (inValue && c >= u'A' && c <= u'Z') {
      c = char16_t(c - u'A' + u'a');
    }
  }
}

size_t DevicePathSize(Bytes path) {
  constexpr size_t kNodeHeader = sizeof(efi::DevicePathProtocol);
  size_t at = 0;
  while (at + kNodeHeader <= path.size()) {
    const size_t length = size_t(path[at + 2]) | size_t(path[at + 3]) << 8;
    if (length < kNodeHeader || at + length > path.size()) return 0;
    const bool endOfPath = path[at] == efi::device_path::kEnd && path[at + 1] == efi::device_path::kEndEntire;
    at += length;
    if (endOfPath) return at;
  }
  return 0;
}

Bytes DevicePathAt(const void* path) {
  constexpr size_t kMaxPath = 0x10000;
  constexpr size_t kNodeHeader = sizeof(efi::DevicePathProtocol);
  if (path == nullptr) return {};
  const auto* at = static_cast<const uint8_t*>(path);
  size_t size = 0;
  while (size + kNodeHeader <= kMaxPath) {
    const uint8_t* node = at + size;
    const size_t length = size_t(node[2]) | size_t(node[3]) << 8;
    if (length < kNodeHeader) return {};
    size += length;
    if (node[0] == efi::device_path::kEnd && node[1] == efi::device_path::kEndEntire) return Bytes(at, size);
  }
  return {};
}

Text Terminated(const char16_t* text) { return text == nullptr ? Text() : Text(text); }

}  // namespace vorn::testfw::config
