// Text routines the engine's layers share: UTF-16 and ASCII copies, comparison and search,
// numbers from text, and the removal or extraction of colour escapes that other drivers embed in
// their strings. Owned text is std::u16string; pool copies exist for text handed to the firmware.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/firmware.h"

namespace vorn::engine {

// Firmware text into a view (null gives an empty view).
std::u16string_view WideView(const efi::Char16* text);

inline void WideStrAppend(std::u16string& destination, std::u16string_view source) { destination += source; }

// Compares at most n characters: 0 when equal within n, else the difference of the first unequal
// characters (the end of a text counts as the character 0).
int WideStrCompareN(std::u16string_view a, std::u16string_view b, size_t n);

// The position of the first occurrence of pattern.
std::optional<size_t> WideStrFind(std::u16string_view text, std::u16string_view pattern);

// Terminated pool copies, for text that goes to another driver.
Result<fw::PoolPtr<efi::Char16>> WideStrDuplicate(std::u16string_view text);
Result<fw::PoolPtr<char>> AsciiStrDuplicate(std::string_view text);

// Each byte becomes one character.
std::u16string AsciiToWideDuplicate(std::string_view text);
// The low byte of each character.
std::string WideToAsciiDuplicate(std::u16string_view text);

// Overwrites the characters with zeros, frees the pool block and nulls the pointer (for
// passwords); does nothing for null.
void WideStrWipeAndFree(efi::Char16*& text);

// The value of a hex digit of either case, or -1 for any other character.
int HexDigitValue(char16_t c);

// The number the text starts with. Base 10: decimal digits; 16: hex digits of either case; 32:
// signed decimal, a leading '-' gives the negative value. Any other base gives 0.
inline constexpr unsigned kSignedDecimal = 32;
uint64_t TextToNumber(std::u16string_view text, unsigned base);

// At least two digits: "07", "12", "123".
std::u16string FormatTwoDigits(uint32_t n);

// A copy without colour escapes: ESC '[' ... 'm', and the literal text "\x1b[" ... 'm', are dropped
// whole; an escape still open at the end of the text is dropped up to the end.
std::u16string StripColorEscapes(std::u16string_view text);

// The colour escapes of a text, each from its ESC '[' through its 'm', one after another. The
// result fits the text screen's escape buffer (kColorEscapeCapacity characters); an escape that
// would not fit is left out, and so is one that is never closed.
inline constexpr size_t kColorEscapeCapacity = 11;
std::u16string ColorEscapeExtract(std::u16string_view text);

}  // namespace vorn::engine
