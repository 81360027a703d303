// Values to texts and back, by value type and numeric display mode: what every control that shows
// or edits a setup value draws, and what an edit box makes of a typed text. No state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pages/tree/page_codes.h"
#include "pages/tree/value_record.h"

namespace vorn::pages {

class CValueFormatter {
 public:
  // The text a value shows as; none for a type without a text.
  std::optional<std::u16string> ValueToText(const NodeValue& value, ValueType type, DisplayMode mode) const;
  // Numbers only (the numeric types); none for any other type.
  std::optional<std::u16string> NumericToText(uint64_t bits, ValueType type, DisplayMode mode) const;
  // "HH:MM:SS", or "HH:MM" when short.
  std::u16string TimeToText(const efi::Time& time, bool shortForm) const;
  std::u16string DateToText(const efi::Time& date) const;  // "MM/DD/YYYY"
  static std::u16string FormatDecimal(int64_t value);
  // The number as 64 bits: unsigned types zero-extended, signed ones sign-extended.
  std::optional<uint64_t> ReadNumericValue(uint64_t bits, ValueType type) const;
  // Characters the number takes in the mode.
  uint16_t ValueTextLength(uint64_t bits, DisplayMode mode, ValueType type) const;
  // The value a typed text stands for; none when the text is no such value.
  std::optional<NodeValue> TextToValue(std::u16string_view text, ValueType type, DisplayMode mode) const;
  static std::optional<uint64_t> ParseHexText(std::u16string_view text);
};

}  // namespace vorn::pages
