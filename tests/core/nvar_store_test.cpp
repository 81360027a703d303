#include "core/defaults/nvar_store.h"
#include "core/defaults/defaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vorn::engine {
namespace {

using Bytes8 = std::vector<uint8_t>;
namespace attr = nvar_attribute;

constexpr const efi::Guid& kVendor = vorn::engine::kDefaultStoreGuid;
constexpr efi::Guid kOther = {0x11111113, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 7}};

void Append(Bytes8& out, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

Bytes8 Utf16z(std::u16string_view text) {
  Bytes8 out;
  for (char16_t c : text) Append(out, &c, 2);
  out.push_back(0);
  out.push_back(0);
  return out;
}

// A name-bearing body: the GUID's index in the GUID area, the UTF-16 name, the data.
Bytes8 Named(std::u16string_view name, Bytes8 data, uint8_t guidIndex = 0) {
  Bytes8 body{guidIndex};
  const Bytes8 text = Utf16z(name);
  body.insert(body.end(), text.begin(), text.end());
  body.insert(body.end(), data.begin(), data.end());
  return body;
}

struct Record {
  uint8_t attributes = attr::kValid;
  Bytes8 body;
  uint32_t next = kNvarNoNext;
  std::optional<uint16_t> extendedSize;  // an extended header with a checksum
  bool badChecksum = false;
  std::optional<uint16_t> size;  // the size field, when it should lie
};

// Header, body and (when asked) an extended header {flags, checksum, u16 size} whose checksum
// makes the record sum to zero.
Bytes8 Encode(const Record& r) {
  Bytes8 out;
  const uint16_t extended = r.extendedSize ? 4 : 0;
  const uint16_t size = uint16_t(sizeof(NvarRecordHeader) + r.body.size() + extended);
  NvarRecordHeader header{kNvarSignature,
                          r.size.value_or(size),
                          {uint8_t(r.next), uint8_t(r.next >> 8), uint8_t(r.next >> 16)},
                          uint8_t(r.attributes | (r.extendedSize ? attr::kExtendedHeader : 0))};
  Append(out, &header, sizeof header);
  out.insert(out.end(), r.body.begin(), r.body.end());
  if (r.extendedSize) {
    out.push_back(nvar_extended_flag::kChecksum);
    out.push_back(0);
    Append(out, &*r.extendedSize, 2);
    uint8_t sum = uint8_t(out[4] + out[5] + out[9]);
    for (size_t i = sizeof header; i < out.size(); ++i) sum = uint8_t(sum + out[i]);
    out[out.size() - 3] = uint8_t(-sum + (r.badChecksum ? 1 : 0));
  }
  return out;
}

// The records one after the other, 64 erased bytes, then the GUID area (GUID 0 last).
Bytes8 Image(const std::vector<Record>& records, std::vector<efi::Guid> guids = {kVendor}) {
  Bytes8 out;
  for (const Record& r : records) {
    const Bytes8 bytes = Encode(r);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  out.insert(out.end(), 64, 0xFF);
  for (auto g = guids.rbegin(); g != guids.rend(); ++g) Append(out, &*g, sizeof *g);
  return out;
}

std::optional<Bytes8> Read(const Bytes8& image, std::u16string_view name, const efi::Guid& guid = kVendor) {
  const NvarStore store = NvarStore::Open(image);
  size_t size = 0;
  if (store.GetVariable(name, guid, size, nullptr) != status::kBufferTooSmall) return std::nullopt;
  Bytes8 data(size);
  if (store.GetVariable(name, guid, size, data.data()) != status::kSuccess) return std::nullopt;
  return data;
}

size_t EncodedSize(const Record& r) { return Encode(r).size(); }

TEST(NvarStore, ANewerCopyHoldsTheCurrentData) {
  const Record first{.body = Named(u"Boot", {1, 1})};
  const Record second{.attributes = attr::kValid | attr::kDataOnly, .body = {2, 2, 2}};
  const Record third{.attributes = attr::kValid | attr::kDataOnly, .body = {3}};
  Record a = first, b = second;
  a.next = uint32_t(EncodedSize(first));
  b.next = uint32_t(EncodedSize(second));
  EXPECT_EQ(Read(Image({a, b, third}), u"Boot"), Bytes8{3});

  // A newest copy with a bad checksum ends the chain at the copy before it.
  Record checked = second;
  checked.extendedSize = 4;
  checked.next = uint32_t(EncodedSize(checked));
  Record broken = third;
  broken.extendedSize = 4;
  broken.badChecksum = true;
  EXPECT_EQ(Read(Image({a, checked, broken}), u"Boot"), (Bytes8{2, 2, 2}));
}

TEST(NvarStore, NamesGuidsAndTheReadConventions) {
  Record ascii{.attributes = attr::kValid | attr::kAsciiName, .body = {0, 'L', 'a', 'n', 'g', 0, 0x65}};
  Record inlineGuid{.attributes = attr::kValid | attr::kInlineGuid};
  Append(inlineGuid.body, &kOther, sizeof kOther);
  const Bytes8 name = Utf16z(u"Mode");
  inlineGuid.body.insert(inlineGuid.body.end(), name.begin(), name.end());
  inlineGuid.body.push_back(9);
  const Record deleted{.attributes = 0, .body = Named(u"Gone", {1})};
  const Bytes8 image = Image({ascii, inlineGuid, deleted});

  EXPECT_EQ(Read(image, u"Lang"), Bytes8{0x65}) << "an ASCII name matches the same UTF-16 characters";
  EXPECT_FALSE(Read(image, u"Lan"));
  EXPECT_FALSE(Read(image, u"Lang", kOther));
  EXPECT_EQ(Read(image, u"Mode", kOther), Bytes8{9});
  EXPECT_FALSE(Read(image, u"Gone")) << "a record no longer in use";

  const NvarStore store = NvarStore::Open(image);
  size_t size = 0;
  EXPECT_EQ(store.GetVariable(u"Lang", kVendor, size, nullptr), status::kBufferTooSmall);
  EXPECT_EQ(size, 1u);
  uint8_t one = 0;
  size = 4;
  EXPECT_EQ(store.GetVariable(u"Lang", kVendor, size, nullptr), status::kInvalidParameter);
  EXPECT_EQ(store.GetVariable(u"Nothing", kVendor, size, &one), status::kNotFound);

  // A store that begins with an erased record is empty.
  Bytes8 erased = image;
  erased[9] = attr::kErased;
  EXPECT_FALSE(NvarStore::Open(erased).First());
  EXPECT_FALSE(Read(erased, u"Mode", kOther));
}

// Each damaged record is invalid: it is never read, and a good variable behind it is still found
// when the damaged record's size can be stepped over.
TEST(NvarStore, DamagedRecordsAreInvalid) {
  const Record lead{.body = Named(u"Lead", {5})};
  const Record good{.body = Named(u"Good", {7, 7})};
  struct Case {
    const char* what;
    Record bad;
    bool goodFound;
  };
  Record noTerminator{.body = {0, 'B', 0, 'a', 0, 'd', 0}};
  Record pastTheGuids{.body = Named(u"Bad", {1}, 200)};
  Record extendedTooLarge{.body = Named(u"Bad", {1}), .extendedSize = 200};
  Record extendedTooSmall{.body = Named(u"Bad", {1}), .extendedSize = 2};
  // The extended header reaches into the name: no room is left for the data.
  Record dataUnderflow{.body = Named(u"Bad", {1}), .extendedSize = 12};
  Record nextTooClose{.body = Named(u"Bad", {1}), .next = 4};
  Record nextPastTheEnd{.body = Named(u"Bad", {1}), .next = 0xFFFF};
  Record sizePastTheEnd{.body = Named(u"Bad", {1}), .size = 0x7000};
  Record tooShort{.body = Named(u"Bad", {1}), .size = 10};
  const Case cases[] = {
      {"a name without terminator", noTerminator, true},
      {"a GUID index beyond the GUID area", pastTheGuids, true},
      {"an extended header larger than the record", extendedTooLarge, true},
      {"an extended header too small for its own fields", extendedTooSmall, true},
      {"an extended header that leaves a negative data size", dataUnderflow, true},
      {"a newer copy inside the record itself", nextTooClose, true},
      {"a newer copy beyond the store", nextPastTheEnd, true},
      {"a size running past the store", sizePastTheEnd, false},
      {"a size no larger than the header", tooShort, false},
  };
  for (const Case& c : cases) {
    const Bytes8 image = Image({lead, c.bad, good});
    EXPECT_FALSE(NvarStore::Open(image).RecordIsValid(EncodedSize(lead))) << c.what;
    EXPECT_EQ(Read(image, u"Lead"), Bytes8{5}) << c.what;
    EXPECT_FALSE(Read(image, u"Bad")) << c.what;
    EXPECT_EQ(Read(image, u"Good").has_value(), c.goodFound) << c.what;
  }

  // Cut anywhere, an image never reads outside itself.
  Record chained = good;
  chained.next = uint32_t(EncodedSize(good));
  const Bytes8 whole = Image({chained, Record{.attributes = attr::kValid | attr::kDataOnly, .body = {8}}});
  for (size_t size = 0; size < whole.size(); ++size) {
    const Bytes8 cut(whole.begin(), whole.begin() + ptrdiff_t(size));
    static_cast<void>(Read(cut, u"Good"));
  }
}

}  // namespace
}  // namespace vorn::engine
