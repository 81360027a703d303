// The value an IFR expression computes with: an IFR value type and up to 22 bytes, laid out as
// IFR lays values out (numbers little-endian from the first byte, a BOOLEAN in the first byte, a
// STRING as a string id, TIME and DATE in their IFR layouts). Every value starts zeroed, so the
// bytes beyond a type's width are 0 and a number's eight bytes can always be read whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/base/bytes.h"
#include "platform/uefi/ifr.h"

namespace vorn::engine {

namespace value_type = efi::ifr::value_type;

// Where the text of a STRING value lives: an HII string of the evaluated form set's package list,
// or a string the evaluation made itself (kept with the evaluation, never added to the database).
enum class StringOrigin : uint8_t { Hii = 0, Evaluation = 1 };

struct ExprValue {
  static constexpr size_t kValueBytes = sizeof(efi::IfrTypeValue);
  static constexpr size_t kNumberBytes = sizeof(uint64_t);
  // The byte of a STRING value behind its id that tells where the text lives.
  static constexpr size_t kStringOriginAt = sizeof(efi::StringId);

  uint8_t type = value_type::kUndefined;
  std::array<uint8_t, kValueBytes> bytes{};

  static ExprValue Undefined() { return {}; }
  static ExprValue Number(uint8_t type, uint64_t value) {
    ExprValue v;
    v.type = type;
    std::memcpy(v.bytes.data(), &value, sizeof value);
    return v;
  }
  static ExprValue U64(uint64_t value) { return Number(value_type::kUint64, value); }
  static ExprValue Boolean(bool value) { return Number(value_type::kBoolean, value ? 1 : 0); }
  static ExprValue String(efi::StringId id, StringOrigin origin) {
    ExprValue v = Number(value_type::kString, id);
    v.bytes[kStringOriginAt] = uint8_t(origin);
    return v;
  }
  // A value of `type` from its IFR bytes (at most 22 of them).
  static ExprValue FromBytes(uint8_t type, Bytes raw) {
    ExprValue v;
    v.type = type;
    std::memcpy(v.bytes.data(), raw.data(), raw.size() < kValueBytes ? raw.size() : kValueBytes);
    return v;
  }

  // The eight number bytes, whatever the type.
  uint64_t Bits() const {
    uint64_t value;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
  }
  bool Truth() const { return bytes[0] != 0; }
  efi::StringId StringId() const { return efi::StringId(bytes[0] | bytes[1] << 8); }
  StringOrigin Origin() const { return StringOrigin(bytes[kStringOriginAt]); }

  // Undefined is one value, whichever of the two type codes names it.
  bool IsUndefined() const { return type == value_type::kOther || type == value_type::kUndefined; }
  bool IsNumber() const { return type <= value_type::kUint64; }
  bool IsBoolean() const { return type == value_type::kBoolean; }
  bool IsString() const { return type == value_type::kString; }
  // UINT8 to UINT64, BOOLEAN, TIME and DATE: the values arithmetic and bitwise operators take.
  bool IsScalar() const { return type <= value_type::kDate; }
};

}  // namespace vorn::engine
