#include "board/forms/string_package.h"

#include <algorithm>
#include <cstring>

namespace vorn::board {
namespace {

constexpr size_t kSkipLimit = 0xFFFF;

void Put(std::vector<uint8_t>& out, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

void PutU16(std::vector<uint8_t>& out, uint16_t value) { Put(out, &value, sizeof value); }

void Skip(std::vector<uint8_t>& out, size_t count) {
  while (count > 0) {
    const size_t step = count < kSkipLimit ? count : kSkipLimit;
    out.push_back(efi::string_block::kSkip2);
    PutU16(out, uint16_t(step));
    count -= step;
  }
}

}  // namespace

std::vector<uint8_t> StringPackage(std::string_view language, efi::StringId languageName,
                                   std::span<const TokenText> texts) {
  std::vector<uint8_t> out(sizeof(efi::HiiStringPackageHeader));
  out.insert(out.end(), language.begin(), language.end());
  out.push_back(0);
  const size_t headerSize = out.size();

  // Sorted by token, and by place among equal tokens, so that the first of a doubled token stands.
  std::vector<size_t> order(texts.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return texts[a].token != texts[b].token ? texts[a].token < texts[b].token : a < b;
  });
  efi::StringId next = 1;
  for (size_t at : order) {
    const TokenText& entry = texts[at];
    if (entry.token < next) continue;  // doubled: the first one stands
    Skip(out, entry.token - next);
    out.push_back(efi::string_block::kStringUcs2);
    for (char16_t c : entry.text) PutU16(out, c);
    PutU16(out, 0);
    next = efi::StringId(entry.token + 1);
  }
  out.push_back(efi::string_block::kEnd);

  efi::HiiStringPackageHeader header{};
  header.header.lengthAndType = efi::PackageHeaderWord(uint32_t(out.size()), efi::package_type::kStrings);
  header.headerSize = uint32_t(headerSize);
  header.stringInfoOffset = uint32_t(headerSize);
  header.languageName = languageName;
  std::memcpy(out.data(), &header, sizeof header);
  return out;
}

}  // namespace vorn::board
