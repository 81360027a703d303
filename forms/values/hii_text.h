// HII strings as the form engine writes and measures them: set in every language the engine
// offers, blanked again, measured in text columns; and scratch strings, the temporary strings that
// carry a text question's value to its driver, reused rather than added anew each time (a package
// list has only 16 bits of string ids).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

// Display width of the string in text columns; 0 for the id 0xFFFF and a missing string.
uint64_t HiiStringColumns(efi::HiiHandle handle, efi::StringId id);
// The widest of its lines (split at CR LF), in columns.
uint64_t HiiStringMaxLineColumns(efi::HiiHandle handle, efi::StringId id);

// Sets the string in every language of the engine's language list (or, without one, of the
// package). Id 0 adds a new string, whose id the other languages then take; a language that
// refuses keeps the id. The id, or kNoStringToken when none could be had.
efi::StringId HiiSetStringAllLanguages(efi::HiiHandle handle, efi::StringId id, std::u16string_view text);
// Sets the string to the empty text in every language.
void HiiStringClearAllLanguages(efi::HiiHandle handle, efi::StringId id);

// A scratch string of the package list holding `text` while the object lives; blanked and kept
// for reuse afterwards.
class ScratchString {
 public:
  ScratchString(efi::HiiHandle handle, std::u16string_view text);
  ~ScratchString();
  ScratchString(const ScratchString&) = delete;
  ScratchString& operator=(const ScratchString&) = delete;

  // kNoStringToken when no string could be made.
  efi::StringId Id() const { return id_; }

 private:
  efi::HiiHandle handle_;
  efi::StringId id_;
  size_t slot_;
};

// Forgets the scratch strings (when the forms go, and at teardown).
void ScratchStringsRelease();

}  // namespace vorn::engine
