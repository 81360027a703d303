/*
 * Works on plain 64-bit patterns and takes the sign into account only when comparing.
 * IsValueInRange guards both StepNumericValue and AlignToStep, and once a value has passed it
 * their unsigned subtractions give true distances.
 */
#include "pages/widgets/controls/number_entry.h"

namespace vorn::pages {
namespace {

constexpr uint64_t kDecimalBase = 10;

// Distance from `low` to `high` (high >= low in the type's order) as an unsigned count.
uint64_t Distance(uint64_t low, uint64_t high) { return high - low; }

bool LessOrEqual(uint64_t a, uint64_t b, bool isSigned) {
  // The same bits order differently by type: all ones is -1 and lies below 5 when signed, but is
  // the largest value when unsigned.
  return isSigned ? static_cast<int64_t>(a) <= static_cast<int64_t>(b) : a <= b;
}

}  // namespace

bool IsNumericType(ValueType type) {
  switch (type) {
    case ValueType::Unsigned8:
    case ValueType::Unsigned16:
    case ValueType::Unsigned32:
    case ValueType::Unsigned64:
    case ValueType::Signed8:
    case ValueType::Signed16:
    case ValueType::Signed32:
    case ValueType::Signed64: return true;
    default: return false;
  }
}

bool IsSignedType(ValueType type) {
  return type == ValueType::Signed8 || type == ValueType::Signed16 || type == ValueType::Signed32 ||
         type == ValueType::Signed64;
}

bool IsValueInRange(const NumberRange& range, uint64_t value, ValueType type) {
  if (!IsNumericType(type)) return false;
  const bool isSigned = IsSignedType(type);
  return LessOrEqual(range.minimum, value, isSigned) && LessOrEqual(value, range.maximum, isSigned);
}

uint64_t StepNumericValue(const NumberRange& range, uint64_t value, ValueType type, StepDirection direction) {
  // A value outside the range, or one of a type that is no number, comes back unchanged.
  if (!IsValueInRange(range, value, type)) return value;
  // Inside the range the distances to its ends are exact unsigned counts, whatever the sign.
  if (direction == StepDirection::Up) {
    // Comparing the distance avoids an addition that could overflow. With a maximum of 10 and a
    // step of 3, 6 becomes 9, but 9 stays because only 1 is left.
    return Distance(value, range.maximum) >= range.step ? value + range.step : value;
  }
  return Distance(range.minimum, value) >= range.step ? value - range.step : value;
}

std::optional<uint64_t> AlignToStep(const NumberRange& range, uint64_t value, ValueType type) {
  // A step of 0 has to be turned away before the remainder is taken.
  if (range.step == 0 || !IsValueInRange(range, value, type)) return std::nullopt;
  const uint64_t offset = Distance(range.minimum, value) % range.step;
  if (offset == 0) return std::nullopt;
  // With a minimum of 1 and a step of 5, 13 has an offset of 12 % 5 = 2 and becomes 11.
  return value - offset;
}

uint16_t DecimalDigits(uint64_t value) {
  uint16_t digits = 0;
  // The bits are read as unsigned, so 1000 counts 4 digits but the pattern of -1 counts 20.
  for (; value != 0; value /= kDecimalBase) ++digits;
  return digits;
}

}  // namespace vorn::pages
