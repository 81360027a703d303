// The two moments the setup passwords are asked for: at POST before anything boots (the user
// password, or the administrator's), and when setup is entered (the administrator password). A
// failed check stops the system.
#pragma once

#include <cstdint>

#include "platform/uefi/base.h"

namespace vorn::engine {

// HOOK_POST_PASSWORD: 1 when a password was asked for and accepted, 0 when none was asked for.
uint64_t PostPasswordCheck();
// HOOK_SETUP_ENTER.
void SetupEnterPasswordCheck();

// "CheckUserPSW", the platform's request (one byte, read only) that POST always asks for the password.
inline constexpr efi::Guid kCheckUserPasswordGuid = {
    0xEF08280A, 0xBC68, 0x491B, {0xAB, 0x3B, 0x59, 0x25, 0x62, 0xDA, 0xE5, 0x83}};

}  // namespace vorn::engine
