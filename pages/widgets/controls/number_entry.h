// The arithmetic of a typed or stepped number against its question's range: the range test, the
// "+" and "-" steps and the rounding down to a step. Values are 64-bit patterns as the value
// formatter reads them (signed types sign-extended) and are compared in full width, signed for the
// signed types, so nothing wraps: a step that would leave the range, or overflow, leaves the value.
#pragma once

#include <cstdint>
#include <optional>

#include "pages/tree/page_codes.h"
#include "pages/tree/value_record.h"

namespace vorn::pages {

bool IsNumericType(ValueType type);
bool IsSignedType(ValueType type);

// minimum <= value <= maximum; false for a type that is no number.
bool IsValueInRange(const NumberRange& range, uint64_t value, ValueType type);

enum class StepDirection : uint8_t { Up, Down };
// The value one step up or down, or the value itself when the step would leave the range.
uint64_t StepNumericValue(const NumberRange& range, uint64_t value, ValueType type, StepDirection direction);

// Lowers the value to the nearest minimum + k x step; none when it is on a step already.
std::optional<uint64_t> AlignToStep(const NumberRange& range, uint64_t value, ValueType type);

// Decimal digits of an unsigned number (0 for 0, as the edit box counts them).
uint16_t DecimalDigits(uint64_t value);

}  // namespace vorn::pages
