// The groups of the "LegacyDevOrder" variable: for each BBS device type a u32 type, a u16 length
// counted from the length field itself, then one u16 BBS index a device; a disabled device's entry
// has its high byte set. Walks check every group against the bytes that remain behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/base/bytes.h"

namespace vorn::engine {

inline constexpr size_t kLegacyGroupTypeSize = 4;
inline constexpr size_t kLegacyGroupLengthSize = 2;
inline constexpr size_t kLegacyGroupHeaderSize = kLegacyGroupTypeSize + kLegacyGroupLengthSize;
inline constexpr size_t kLegacyEntrySize = 2;
// An entry at or above this is a disabled device (its BBS index ORed with 0xFF00).
inline constexpr uint16_t kLegacyDisabledEntries = 0x0100;
inline constexpr uint16_t kLegacyDisabledMark = 0xFF00;

struct LegacyGroupView {
  size_t offset = 0;
  uint32_t type = 0;
  uint16_t length = 0;

  size_t EntriesAt() const { return offset + kLegacyGroupHeaderSize; }
  size_t EntryCount() const { return (length - kLegacyGroupLengthSize) / kLegacyEntrySize; }
  // Where the next group starts.
  size_t End() const { return offset + kLegacyGroupTypeSize + length; }
};

// The group at `offset`; nothing when its header does not fit, its length is too small to hold
// itself, or the entries it declares run past the end of the value.
std::optional<LegacyGroupView> LegacyGroupAt(Bytes order, size_t offset);

inline uint16_t LoadU16(Bytes bytes, size_t at) {
  uint16_t value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}
inline void StoreU16(MutableBytes bytes, size_t at, uint16_t value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

}  // namespace vorn::engine
