#include "core/defaults/nvar_store.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vorn::engine {
namespace {

constexpr size_t kHeaderSize = sizeof(NvarRecordHeader);
constexpr size_t kGuidIndexSize = 1;
constexpr size_t kGuidSize = sizeof(efi::Guid);
constexpr uint16_t kErasedSize = 0xFFFF;

uint16_t LoadSize(Bytes bytes, size_t at) {
  uint16_t value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

uint32_t NextOffset(const NvarRecordHeader& header) {
  return uint32_t(header.next[0]) | uint32_t(header.next[1]) << 8 | uint32_t(header.next[2]) << 16;
}

// The checksum covers the size, the attributes and everything behind the header.
bool ChecksumHolds(Bytes record) {
  uint8_t sum = uint8_t(record[4] + record[5] + record[9]);
  for (size_t i = kHeaderSize; i < record.size(); ++i) sum = uint8_t(sum + record[i]);
  return sum == 0;
}

// The name's length in bytes, terminator included, when it ends inside `area`.
std::optional<size_t> NameLength(Bytes area, bool ascii) {
  const size_t unit = ascii ? 1 : sizeof(char16_t);
  for (size_t at = 0; at + unit <= area.size(); at += unit) {
    const bool terminator = ascii ? area[at] == 0 : (area[at] | area[at + 1]) == 0;
    if (terminator) return at + unit;
  }
  return std::nullopt;
}

}  // namespace

// A record whose every field was checked against it and against the image.
struct NvarStore::Parsed {
  size_t at = 0;
  NvarRecordHeader header{};
  uint32_t next = kNvarNoNext;
  efi::Guid guid{};  // name-bearing records only
  Bytes name;        // terminator included; empty in data-only records
  Bytes data;
};

std::optional<NvarStore::Parsed> NvarStore::Parse(size_t at) const {
  if (at >= end_ || end_ - at < kHeaderSize) return std::nullopt;
  Parsed record;
  record.at = at;
  std::memcpy(&record.header, image_.data() + at, kHeaderSize);
  const NvarRecordHeader& header = record.header;
  if (header.signature != kNvarSignature || header.attributes == nvar_attribute::kErased) return std::nullopt;
  if (header.size == kErasedSize || header.size <= kHeaderSize || header.size > end_ - at) return std::nullopt;
  record.next = NextOffset(header);
  if (record.next != kNvarNoNext && (record.next < header.size || record.next > end_ - at)) return std::nullopt;

  const Bytes bytes = image_.subspan(at, header.size);
  size_t extended = 0;
  if ((header.attributes & nvar_attribute::kExtendedHeader) != 0) {
    extended = LoadSize(bytes, header.size - kNvarExtendedSizeField);
    if (extended < kNvarExtendedMinimum || extended > header.size - kHeaderSize) return std::nullopt;
    const uint8_t flags = bytes[header.size - extended];
    const bool checksummed =
        (header.attributes & nvar_attribute::kValid) != 0 && (flags & nvar_extended_flag::kChecksum) != 0;
    if (checksummed && !ChecksumHolds(bytes)) return std::nullopt;
  }
  // Name and data lie between the header and the extended header.
  const Bytes body = bytes.subspan(kHeaderSize, header.size - kHeaderSize - extended);
  if ((header.attributes & nvar_attribute::kDataOnly) != 0) {
    record.data = body;
    return record;
  }

  size_t nameAt = kGuidIndexSize;
  if ((header.attributes & nvar_attribute::kInlineGuid) != 0) {
    if (body.size() < kGuidSize) return std::nullopt;
    std::memcpy(&record.guid, body.data(), kGuidSize);
    nameAt = kGuidSize;
  } else {
    if (body.empty()) return std::nullopt;
    const size_t slots = image_.size() / kGuidSize;
    const size_t index = body[0];
    if (index >= slots) return std::nullopt;
    std::memcpy(&record.guid, image_.data() + image_.size() - kGuidSize * (index + 1), kGuidSize);
  }
  if (nameAt > body.size()) return std::nullopt;
  const auto nameLength = NameLength(body.subspan(nameAt), (header.attributes & nvar_attribute::kAsciiName) != 0);
  if (!nameLength) return std::nullopt;
  record.name = body.subspan(nameAt, *nameLength);
  record.data = body.subspan(nameAt + *nameLength);
  return record;
}

bool NvarStore::NameBearing(const Parsed& record) const {
  return (record.header.attributes & nvar_attribute::kValid) != 0 &&
         (record.header.attributes & nvar_attribute::kDataOnly) == 0;
}

NvarStore NvarStore::Open(Bytes image, size_t start) {
  NvarStore store;
  store.image_ = image;
  store.end_ = image.size();
  store.first_ = start;
  if (const auto first = store.First())
    store.first_ = *first;
  else if (!store.RecordIsValid(start))
    store.end_ = std::min(start, image.size());
  return store;
}

bool NvarStore::RecordIsValid(size_t record) const { return Parse(record).has_value(); }

std::optional<size_t> NvarStore::First() const {
  const auto record = Parse(first_);
  if (!record) return std::nullopt;
  if (NameBearing(*record)) return first_;
  return Next(first_);
}

std::optional<size_t> NvarStore::Next(size_t at) const {
  if (at >= end_) return std::nullopt;
  for (;;) {
    if (const auto record = Parse(at)) {
      at += record->header.size;
      if (at >= end_) return std::nullopt;
    }
    // Damaged records are stepped over by their size while it is plausible.
    while (!RecordIsValid(at)) {
      if (end_ - at < offsetof(NvarRecordHeader, next)) return std::nullopt;
      const uint16_t size = LoadSize(image_, at + offsetof(NvarRecordHeader, size));
      if (size == kErasedSize || size <= kHeaderSize || size > end_ - at) return std::nullopt;
      at += size;
      if (at >= end_) return std::nullopt;
    }
    if (NameBearing(*Parse(at))) return at;
  }
}

std::optional<NvarStore::Match> NvarStore::Find(std::u16string_view name, const efi::Guid& guid) const {
  for (auto at = First(); at; at = Next(*at)) {
    const Parsed record = *Parse(*at);
    const bool ascii = (record.header.attributes & nvar_attribute::kAsciiName) != 0;
    const size_t unit = ascii ? 1 : sizeof(char16_t);
    const size_t characters = record.name.size() / unit - 1;
    if (characters != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < characters && same; ++i) {
      const char16_t c = ascii ? char16_t(record.name[i]) : char16_t(LoadSize(record.name, i * unit));
      same = c == name[i];
    }
    if (same && record.guid == guid) return Match{*at, record.name.size()};
  }
  return std::nullopt;
}

Bytes NvarStore::DataLocate(size_t at) const {
  auto current = Parse(at);
  if (!current) return {};
  while (current->next != kNvarNoNext) {
    auto newer = Parse(current->at + current->next);
    if (!newer) break;
    current = newer;
  }
  return current->data;
}

efi::Status NvarStore::GetVariable(std::u16string_view name, const efi::Guid& guid, size_t& size,
                                   uint8_t* buffer) const {
  if (buffer == nullptr && size != 0) return status::kInvalidParameter;
  const auto match = Find(name, guid);
  if (!match) return status::kNotFound;
  const Bytes data = DataLocate(match->record);
  const size_t room = size;
  size = data.size();
  if (room < data.size()) return status::kBufferTooSmall;
  if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
  return status::kSuccess;
}

}  // namespace vorn::engine
