#include "netupdate/client/update_index.h"

#include <string_view>

namespace vorn::net {
namespace {

constexpr std::string_view kVersionTag = "<version>";
constexpr std::string_view kDateTag = "<release-date>";
constexpr std::string_view kPathTag = "<path>";
constexpr unsigned kYearBase = 2000;
constexpr uint64_t kNumberLimit = uint64_t(1) << 60;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The rest of the line that starts at `at`, without its line feed or carriage return.
std::string_view LineFrom(std::string_view text, size_t at) {
  std::string_view line = text.substr(at, text.find('\n', at) - at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// The leading decimal number of the text (0 when there is none), and what follows it.
uint64_t LeadingNumber(std::string_view& text) {
  uint64_t value = 0;
  while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
    if (value < kNumberLimit) value = value * 10 + uint64_t(text.front() - '0');
    text.remove_prefix(1);
  }
  return value;
}

std::u16string Widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// "day/month/year" behind the tag.
void ReadDate(std::string_view value, IndexEntry& entry) {
  value = SkipBlanks(value);
  entry.day = uint8_t(LeadingNumber(value));
  if (!value.empty() && value.front() == '/') value.remove_prefix(1);
  entry.month = uint8_t(LeadingNumber(value));
  if (!value.empty() && value.front() == '/') value.remove_prefix(1);
  entry.year = uint8_t(LeadingNumber(value) - kYearBase);
}

// The path on the tag's line: it starts at its first "\" (else its first "/"), and that separator
// splits it into folder and file name at its last occurrence.
void ReadPath(std::string_view value, IndexEntry& entry) {
  char separator = '\\';
  size_t start = value.find(separator);
  if (start == std::string_view::npos) {
    separator = '/';
    start = value.find(separator);
  }
  if (start == std::string_view::npos) return;
  value = value.substr(start);
  while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
  const size_t split = value.rfind(separator);
  entry.romPath = Widen(value.substr(0, split));
  entry.name = Widen(value.substr(split + 1));
}

}  // namespace

UpdateIndex ParseUpdateIndex(Bytes bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  UpdateIndex index;
  size_t at = 0;
  while (index.entries.size() < kIndexEntryLimit) {
    const size_t version = text.find(kVersionTag, at);
    if (version == std::string_view::npos) break;
    const size_t date = text.find(kDateTag, version);
    if (date == std::string_view::npos) break;
    const size_t path = text.find(kPathTag, date);
    if (path == std::string_view::npos) break;
    IndexEntry entry;
    std::string_view versionText = SkipBlanks(LineFrom(text, version + kVersionTag.size()));
    entry.version = LeadingNumber(versionText);
    ReadDate(LineFrom(text, date + kDateTag.size()), entry);
    ReadPath(LineFrom(text, path + kPathTag.size()), entry);
    index.entries.push_back(std::move(entry));
    at = path + kPathTag.size();
  }
  bool found = false;
  for (const IndexEntry& entry : index.entries) {
    // An entry that names no file cannot be fetched.
    if (entry.name.empty()) continue;
    if (!found || entry.version > index.newest.version) index.newest = entry;
    found = true;
  }
  return index;
}

}  // namespace vorn::net
