// The two setup passwords, a user and an administrator password, stored encoded in the engine's own
// variable ("ZOLWVKSetup", setup variable 5): their encoding, the test whether each is installed,
// the match of a typed text against them, and the access level a match grants. The variable (and
// the user defaults, which copy it) has no run-time access, so that an operating system cannot
// read the stored encodings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/passwords/secret_buffer.h"
#include "core/post/post_flow.h"
#include "core/setup_data/records.h"
#include "core/variables/engine_setup_variable.h"

namespace vorn::engine {

inline constexpr size_t kSetupPasswordCharacters = kPasswordFieldSize / sizeof(char16_t);

// SetupPasswordsInstalled's bits.
namespace installed_password {
inline constexpr uint32_t kUser = 0x1;
inline constexpr uint32_t kAdministrator = 0x2;
}  // namespace installed_password

// HOOK_PASSWORD_ENCODE's handler: encodes `size` bytes at `buffer` in place (size / 2
// characters): 'a'..'z' become upper case, then the character at position p (from 1) is XORed
// with the low 16 bits of p x the multiplier setting.
void PasswordEncode(uintptr_t buffer, uintptr_t size);

// The stored passwords: the working cache's copy when it is whole, else the stored value; nothing
// when neither is there with the variable's size.
std::optional<EngineSetupVariable> SetupPasswordsRead();
// installed_password bits: a field with any non-zero byte is an installed password.
uint32_t SetupPasswordsInstalled();

// A new buffer of `size` bytes holding the text (cut to the buffer, zero-padded) encoded through
// HOOK_PASSWORD_ENCODE; all zeros for an empty text, which stands for "no password".
Result<SecretBuffer> PasswordCopyEncoded(std::u16string_view text, size_t size);

// Whether the password control's stored value in the working cache is non-empty.
bool PasswordControlIsSet(const ControlRecord& control);

// Sets SetupAccessLevel and, for a granted level, writes "SystemAccess" (1 for the user level).
void SystemAccessSet(SetupAccessLevel level);

// The level a typed text earns: it matches a field that holds its upper-cased text or its encoding;
// the administrator field is tried first. Only installed passwords count (`installed` bits).
SetupAccessLevel SetupPasswordMatch(std::u16string_view typed, uint32_t installed);

// Moves the passwords' variable and the user defaults to storage without run-time access, where
// an earlier firmware left them readable by the operating system. A driver-entry step.
void SetupPasswordsProtect();

// "SystemAccess" (one byte): 1 when the user's level was granted, else 0.
inline constexpr efi::Guid kSystemAccessGuid = {
    0xE770BB69, 0xBCB4, 0x4D04, {0x9E, 0x97, 0x23, 0xFF, 0x94, 0x56, 0xFE, 0xAC}};

}  // namespace vorn::engine
