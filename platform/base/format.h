// Formatted printing in the firmware's dialect: %s is UTF-16 text and %a ASCII text whatever the
// output, %g a GUID, %r a status by name, %c one character, %p a pointer, %d %i %u %x %X numbers
// with the flags '-', '+', ' ', '0' and ',', a width and a precision (either may be '*'), and an
// ignored 'l' or 'L' size prefix. Formats may come from string packages at run time, so every
// argument carries its own type: a conversion that does not fit its argument prints the argument
// as what it is, and a missing argument prints nothing. Nothing here can read past an argument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/uefi/base.h"

namespace vorn {

class FormatArg {
 public:
  enum class Kind : uint8_t { Signed, Unsigned, Wide, Ascii, Guid, Status, Character, Pointer };

  template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, char> &&
           !std::is_same_v<T, char16_t>) constexpr FormatArg(T value)
      : kind_(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned), bits_(sizeof(T) * 8) {
    if constexpr (std::is_signed_v<T>)
      signed_ = value;  // NOLINT(bugprone-signed-char-misuse): an int8_t is a signed number here
    else
      unsigned_ = value;
  }
  constexpr FormatArg(char c) : kind_(Kind::Character), character_(char16_t(uint8_t(c))) {}
  constexpr FormatArg(char16_t c) : kind_(Kind::Character), character_(c) {}
  constexpr FormatArg(std::u16string_view text) : kind_(Kind::Wide), wide_(text) {}
  FormatArg(const std::u16string& text) : kind_(Kind::Wide), wide_(text) {}
  FormatArg(const char16_t* text)
      : kind_(Kind::Wide), wide_(text ? std::u16string_view(text) : std::u16string_view()), null_(text == nullptr) {}
  FormatArg(char16_t* text) : FormatArg(static_cast<const char16_t*>(text)) {}
  constexpr FormatArg(std::string_view text) : kind_(Kind::Ascii), ascii_(text) {}
  FormatArg(const std::string& text) : kind_(Kind::Ascii), ascii_(text) {}
  FormatArg(const char* text)
      : kind_(Kind::Ascii), ascii_(text ? std::string_view(text) : std::string_view()), null_(text == nullptr) {}
  FormatArg(char* text) : FormatArg(static_cast<const char*>(text)) {}
  constexpr FormatArg(const efi::Guid& guid) : kind_(Kind::Guid), guid_(&guid) {}
  constexpr FormatArg(efi::Status status) : kind_(Kind::Status), unsigned_(uintptr_t(status)) {}
  FormatArg(const void* pointer) : kind_(Kind::Pointer), unsigned_(reinterpret_cast<uintptr_t>(pointer)) {}

  Kind kind() const { return kind_; }
  bool IsNumber() const { return kind_ == Kind::Signed || kind_ == Kind::Unsigned; }
  bool IsText() const { return kind_ == Kind::Wide || kind_ == Kind::Ascii; }
  bool IsNullText() const { return null_; }
  // The value as a signed number (texts and GUIDs give 0).
  int64_t AsSigned() const;
  // The value's bits as an unsigned number of its own width, so that -1 in an int prints as ffffffff.
  uint64_t AsUnsigned() const;
  std::u16string_view Wide() const { return wide_; }
  std::string_view Ascii() const { return ascii_; }
  const efi::Guid& Guid() const { return *guid_; }
  efi::Status Status() const { return efi::Status(unsigned_); }
  char16_t Character() const { return character_; }

 private:
  Kind kind_;
  uint8_t bits_ = 64;
  int64_t signed_ = 0;
  uint64_t unsigned_ = 0;
  char16_t character_ = 0;
  std::u16string_view wide_;
  std::string_view ascii_;
  const efi::Guid* guid_ = nullptr;
  bool null_ = false;
};

using FormatArgs = std::span<const FormatArg>;

// Receives the characters a format produces; `Put` may drop what does not fit.
class FormatOutput {
 public:
  virtual void Put(char16_t c) = 0;

 protected:
  ~FormatOutput() = default;
};

// Runs a format into an output; returns the number of characters produced.
size_t FormatTo(FormatOutput& out, std::u16string_view format, FormatArgs args);
size_t FormatTo(FormatOutput& out, std::string_view format, FormatArgs args);

// The text of a status as %r prints it ("Success", "Not Found", ...).
std::string_view StatusName(efi::Status status);

namespace detail {
std::u16string WideFormatArgs(std::u16string_view format, FormatArgs args);
std::string AsciiFormatArgs(std::string_view format, FormatArgs args);
size_t WideFormatIntoArgs(std::span<char16_t> buffer, std::u16string_view format, FormatArgs args);
size_t AsciiFormatIntoArgs(std::span<char> buffer, std::string_view format, FormatArgs args);
}  // namespace detail

template <typename... Args>
std::u16string WideFormat(std::u16string_view format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  return detail::WideFormatArgs(format, FormatArgs(list, sizeof...(Args)));
}

template <typename... Args>
std::string AsciiFormat(std::string_view format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  return detail::AsciiFormatArgs(format, FormatArgs(list, sizeof...(Args)));
}

// Into a caller's buffer, cut to fit and always terminated (an empty buffer receives nothing);
// returns the number of characters written without the terminator.
template <typename... Args>
size_t WideFormatInto(std::span<char16_t> buffer, std::u16string_view format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  return detail::WideFormatIntoArgs(buffer, format, FormatArgs(list, sizeof...(Args)));
}

template <typename... Args>
size_t AsciiFormatInto(std::span<char> buffer, std::string_view format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  return detail::AsciiFormatIntoArgs(buffer, format, FormatArgs(list, sizeof...(Args)));
}

}  // namespace vorn
