// The value of a NUMERIC question as a number of its own size and display: its text in decimal,
// signed decimal or hexadecimal, its range check, clamping and steps. A signed question's value,
// minimum and maximum are signed numbers of the question's size; the others are unsigned. The text
// controls and the graphical numeric editors share these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::engine {

// The display bases, by the values the engine stores for them.
enum class NumericBase : uint8_t { Unsigned = 10, Hex = 16, Signed = 32 };

// The NUMERIC opcode's display bits (flags & 0x30): 0x20 hex, 0x10 and 0x30 unsigned, 0 signed.
NumericBase NumericBaseFromFlags(uint8_t flags);

struct NumericSpec {
  uint16_t size = 8;  // bytes: 1, 2, 4 or 8
  NumericBase base = NumericBase::Hex;
  uint64_t minimum = 0;
  uint64_t maximum = ~uint64_t{0};
  uint64_t step = 0;
};

// The value's bits as a signed number of `size` bytes.
int64_t NumericSignExtend(uint64_t value, uint16_t size);
// The low `size` bytes of a value.
uint64_t NumericTruncate(uint64_t value, uint16_t size);

// The value's text: hexadecimal in lower case, unsigned decimal, or signed decimal of the size.
std::u16string NumericFormat(const NumericSpec& spec, uint64_t value);
// The number a typed text gives; an empty text, or "-" alone in a signed field, counts as empty.
std::optional<uint64_t> NumericParse(const NumericSpec& spec, std::u16string_view text);

bool NumericInRange(const NumericSpec& spec, uint64_t value);
// The value brought into [minimum, maximum], compared as signed or unsigned by its base.
uint64_t NumericClamp(const NumericSpec& spec, uint64_t value);
// The value one step up or down when that stays in range; nothing at the end of the range, for
// no step, and when the step would wrap.
std::optional<uint64_t> NumericStep(const NumericSpec& spec, uint64_t value, bool up);

// Whether a typed character is a digit of the base.
bool NumericAcceptsDigit(NumericBase base, char16_t character);

}  // namespace vorn::engine
