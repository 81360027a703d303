// The setup-password prompt, and the three pieces it is drawn with, which the drive-password
// prompt uses too: a framed box with a title and an entry field in the middle of the text screen,
// a message shown in a field, and the masked entry of a password. When the platform installs the
// POST override, each piece (and the whole prompt) is handed to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/passwords/secret_buffer.h"
#include "core/post/post_flow.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

// A box without a title.
inline constexpr efi::StringId kNoPromptTitle = 0xFFFF;
// The width of the setup prompt's field, in columns.
inline constexpr uint32_t kPasswordFieldColumns = 20;
// How often a wrong setup password may be typed.
inline constexpr uint32_t kPasswordTries = 3;

// Where an entry field starts on the text screen.
struct PromptField {
  uint32_t column = 0;
  uint32_t row = 0;
};

// A typed password of at most `capacity` characters, in a buffer that is wiped when it goes. The
// buffer holds one more character, a terminator, for the POST override's entry.
class TypedPassword {
 public:
  static Result<TypedPassword> Make(size_t capacity);

  std::u16string_view Text() const { return {Characters(), length_}; }
  size_t Capacity() const { return capacity_; }
  bool Full() const { return length_ == capacity_; }
  void Append(char16_t c);
  void RemoveLast();
  void Clear();
  // The raw buffer, for an entry done elsewhere; Sync() then takes its text up to the terminator.
  efi::Char16* Buffer() { return reinterpret_cast<efi::Char16*>(buffer_.Data()); }
  void Sync();

 private:
  const char16_t* Characters() const { return reinterpret_cast<const char16_t*>(buffer_.Data()); }

  SecretBuffer buffer_;
  size_t capacity_ = 0;
  size_t length_ = 0;
};

// Draws the box with the engine string `title` (or none) around a field `fieldWidth` columns wide,
// on a cleared text screen, and says where the field is.
PromptField PasswordBoxDraw(efi::StringId title, uint32_t fieldWidth);
// Shows the engine string `token` in a field `width` columns wide. With `waitForEnter` the text
// stays until Enter is pressed; then the field is blank again.
void PasswordMessageShow(uint32_t width, efi::StringId token, PromptField field, bool waitForEnter);
// Reads a password into `typed`, one '*' a character: Enter ends the entry, Esc empties it and
// answers EFI_ABORTED. Fails with the key read's status when no key can be read.
efi::Status PasswordEntryRead(TypedPassword& typed, PromptField field);

// Asks for a setup password until one matches or `tries` wrong ones are used up, and grants its
// level (SystemAccessSet); the level, or None after the last wrong try.
SetupAccessLevel PasswordPrompt(uint32_t& tries);

// What follows a failed check: neither boot nor setup goes on. The default waits for keys and
// drops them for ever; host tests put a recorder in its place.
struct PasswordHaltState {
  void (*halt)();
};
PasswordHaltState& EnginePasswordHalt();
void PasswordFailureHalt();

// Signals to the platform around the prompt and for its outcome.
inline constexpr efi::Guid kPromptStartSignal = {
    0x073E7E01, 0x2611, 0x4E85, {0xB8, 0x96, 0xA3, 0xB6, 0x76, 0x7C, 0xBA, 0x00}};
inline constexpr efi::Guid kPromptEndSignal = {
    0xB9B038B0, 0xE2B6, 0x4AAB, {0x94, 0x35, 0x41, 0x65, 0xEC, 0xFE, 0xD0, 0x32}};
inline constexpr efi::Guid kUserGrantedSignal = {
    0xAB1404CA, 0x4801, 0x4208, {0x98, 0xBF, 0x30, 0xD5, 0x21, 0xDA, 0xD4, 0xD3}};
inline constexpr efi::Guid kAdministratorGrantedSignal = {
    0x541D5A75, 0x95EE, 0x43C7, {0x9E, 0x5D, 0x23, 0x94, 0xDC, 0x48, 0x62, 0x49}};
inline constexpr efi::Guid kPromptFailedSignal = {
    0xD69240C0, 0xDD40, 0x4F2D, {0x98, 0x63, 0x48, 0x48, 0xDA, 0x6E, 0x61, 0x5F}};

}  // namespace vorn::engine
