#include "pages/tree/attributes.h"

#include <cstring>
#include <limits>

namespace vorn::pages {
namespace {

struct IdRange {
  uint32_t first;
  uint32_t last;
  AttributeSpec spec;
};

constexpr AttributeSpec kSignedX{4, ScaleAxis::X, true};
constexpr AttributeSpec kSignedY{4, ScaleAxis::Y, true};
constexpr AttributeSpec kUnsignedX{4, ScaleAxis::X};
constexpr AttributeSpec kUnsignedY{4, ScaleAxis::Y};
constexpr AttributeSpec kWord{4};
constexpr AttributeSpec kGuid{16};
constexpr AttributeSpec kQuad{8};
constexpr AttributeSpec kHalf{2};
constexpr AttributeSpec kByte{1};
// The label text is set at run time and has the width of its text; tables cannot carry it.
constexpr AttributeSpec kRunTimeText{0};

// Every id a control stores, with its width and scaling. Ranges are inclusive.
constexpr IdRange kSpecs[] = {
    {301, 301, kSignedX},
    {322, 322, kSignedX},
    {333, 334, kSignedX},
    {302, 302, kSignedY},
    {323, 323, kSignedY},
    {303, 303, kUnsignedX},
    {350, 351, kUnsignedX},
    {362, 365, kUnsignedX},
    {402, 404, kUnsignedX},
    {513, 513, kUnsignedX},
    {527, 527, kUnsignedX},
    {537, 537, kUnsignedX},
    {304, 304, kUnsignedY},
    {310, 310, kUnsignedY},
    {512, 512, kUnsignedY},
    {528, 528, kUnsignedY},
    {538, 538, kUnsignedY},
    {305, 306, kWord},
    {314, 317, kWord},
    {336, 347, kWord},
    {389, 389, kWord},
    {397, 397, kWord},
    {407, 407, kWord},
    {517, 518, kWord},
    {1000, 1024, kWord},
    {309, 309, kGuid},
    {313, 313, kGuid},
    {324, 324, kGuid},
    {326, 327, kGuid},
    {367, 368, kGuid},
    {370, 371, kGuid},
    {377, 379, kGuid},
    {381, 381, kGuid},
    {501, 510, kGuid},
    {514, 516, kGuid},
    {519, 526, kGuid},
    {529, 536, kGuid},
    {539, 548, kGuid},
    {559, 561, kGuid},
    {565, 571, kGuid},
    {573, 581, kGuid},
    {356, 361, kQuad},
    {387, 387, kQuad},
    {372, 373, kHalf},
    {375, 376, kHalf},
    {382, 386, kHalf},
    {549, 558, kHalf},
    {562, 564, kHalf},
    {582, 597, kHalf},
    {599, 605, kHalf},
    {312, 312, kByte},
    {328, 332, kByte},
    {335, 335, kByte},
    {348, 349, kByte},
    {352, 355, kByte},
    {366, 366, kByte},
    {388, 388, kByte},
    {390, 395, kByte},
    {398, 401, kByte},
    {405, 406, kByte},
    {408, 409, kByte},
    // Read by controls though the design's width table lacks them: the fourth icon's file, the
    // label's background colour, and the run-time label text.
    {380, 380, kGuid},
    {396, 396, kWord},
    {308, 308, kRunTimeText},
};

uint32_t LittleEndian32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Truncated toward zero; a value past the 32 bits of its kind stops at the kind's limit, where a
// plain conversion would be undefined.
template <typename T>
T TruncateTo(float value) {
  constexpr float kLimit = float(uint64_t{std::numeric_limits<T>::max()} + 1);
  if (value >= kLimit) return std::numeric_limits<T>::max();
  if (value <= float(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  return T(value);
}

uint32_t ScaleValue(uint32_t raw, const AttributeSpec& spec, const DesignScale& scale) {
  const float factor = spec.axis == ScaleAxis::X ? scale.x : scale.y;
  if (spec.isSigned) return uint32_t(TruncateTo<int32_t>(float(int32_t(raw)) * factor));
  return TruncateTo<uint32_t>(float(raw) * factor);
}

}  // namespace

std::optional<AttributeSpec> AttributeSpecOf(Attr id) {
  const auto number = static_cast<uint32_t>(id);
  for (const IdRange& range : kSpecs) {
    if (number >= range.first && number <= range.last) return range.spec;
  }
  return std::nullopt;
}

DesignScale DesignScale::ForScreen(uint32_t width, uint32_t height) {
  constexpr uint32_t kDesignWidth = 1024;
  constexpr uint32_t kDesignHeight = 768;
  if (width == kDesignWidth && height == kDesignHeight) return {};
  return DesignScale{.x = float(width) * (1.0f / float(kDesignWidth)), .y = float(height) / float(kDesignHeight)};
}

int32_t DesignScale::X(int32_t designX) const { return int32_t(float(designX) * x); }
int32_t DesignScale::Y(int32_t designY) const { return int32_t(float(designY) * y); }

DesignScale& CurrentDesignScale() {
  static DesignScale scale;
  return scale;
}

namespace {
template <typename T>
T ReadLittle(const std::vector<uint8_t>& bytes) {
  T value = 0;
  for (size_t i = 0; i < sizeof(T) && i < bytes.size(); ++i) value |= T(T(bytes[i]) << (8 * i));
  return value;
}
}  // namespace

int32_t AttributeRecord::I32() const { return int32_t(ReadLittle<uint32_t>(value)); }
uint32_t AttributeRecord::U32() const { return ReadLittle<uint32_t>(value); }
uint16_t AttributeRecord::U16() const { return ReadLittle<uint16_t>(value); }
uint8_t AttributeRecord::U8() const { return value.empty() ? 0 : value[0]; }

efi::Guid AttributeRecord::Guid() const {
  efi::Guid guid{};
  if (value.size() >= sizeof(guid)) std::memcpy(&guid, value.data(), sizeof(guid));
  return guid;
}

std::u16string_view AttributeRecord::Text() const {
  std::u16string_view text(reinterpret_cast<const char16_t*>(value.data()), value.size() / sizeof(char16_t));
  if (const size_t end = text.find(u'\0'); end != std::u16string_view::npos) text = text.substr(0, end);
  return text;
}

AttributeTable AttributeGroupOf(AttributeTable table, NodeId node) {
  if (node == 0) return {};
  size_t first = 0;
  while (first < table.size() && table[first].node != 0 && table[first].node != node) ++first;
  if (first == table.size() || table[first].node == 0) return {};
  size_t end = first;
  while (end < table.size() && table[end].node == node && table[end].id != Attr::End) ++end;
  return table.subspan(first, end - first);
}

AttributeList AttributeListBuild(AttributeTable group, const DesignScale& scale) {
  AttributeList list;
  list.reserve(group.size());
  for (const AttributeEntry& entry : group) {
    if (entry.id == Attr::End) break;
    const std::optional<AttributeSpec> spec = AttributeSpecOf(entry.id);
    if (!spec || spec->width == 0) continue;
    if (spec->axis != ScaleAxis::None) {
      const uint32_t scaled = ScaleValue(LittleEndian32(entry.value.bytes), *spec, scale);
      uint8_t bytes[4];
      for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(scaled >> (8 * i));
      AttributeRecordAppend(list, entry.id, bytes);
    } else {
      AttributeRecordAppend(list, entry.id, std::span<const uint8_t>(entry.value.bytes, spec->width));
    }
  }
  return list;
}

void AttributeRecordAppend(AttributeList& list, Attr id, std::span<const uint8_t> value) {
  list.push_back(AttributeRecord{.id = id, .value = std::vector<uint8_t>(value.begin(), value.end())});
}

void AttributeRecordAppendText(AttributeList& list, Attr id, std::u16string_view text) {
  // Kept with its terminator, as the label reads it.
  std::vector<uint8_t> bytes((text.size() + 1) * sizeof(char16_t), 0);
  std::memcpy(bytes.data(), text.data(), text.size() * sizeof(char16_t));
  list.push_back(AttributeRecord{.id = id, .value = std::move(bytes)});
}

}  // namespace vorn::pages
