// What a node hands its control: the node's value or text (NodeValue) and the record that says how
// the value may change (ValueRecord: text limits, the option texts, or a number range). Both are
// owning value types: a control keeps what it is given and the previous one goes with the move.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "pages/tree/page_codes.h"
#include "platform/uefi/base.h"

namespace vorn::pages {

// A node's current value as read for its control: a text (texts, passwords, dialog fields), a
// number (numbers of every width as their bit pattern, the one-of index, the check box's 0 or 1),
// or a date and time.
using NodeValue = std::variant<std::monostate, std::u16string, uint64_t, efi::Time>;

struct TextLimits {
  uint16_t minLength = 0;
  uint16_t maxLength = 0;
};

struct OptionItem {
  std::u16string text;
  bool hasText = false;  // an option whose token is 0xFFFF has none
};

struct OptionsRecord {
  std::vector<OptionItem> items;
  std::u16string title;  // lists that have one
};

// A number's limits in full width: signed kinds hold their values sign-extended.
struct NumberRange {
  ValueKind kind = ValueKind::Unsigned64;
  uint64_t minimum = 0;
  uint64_t maximum = 0;
  uint64_t step = 0;
  DisplayMode mode = DisplayMode::UnsignedDecimal;

  bool IsSigned() const;
  int64_t SignedMinimum() const { return static_cast<int64_t>(minimum); }
  int64_t SignedMaximum() const { return static_cast<int64_t>(maximum); }
};

using ValueRecord = std::variant<std::monostate, TextLimits, OptionsRecord, NumberRange>;

}  // namespace vorn::pages
