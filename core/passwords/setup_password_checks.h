// The two moments the setup passwords are asked for: at POST before anything boots (the user
// password, or the administrator's), and when setup is entered (the administrator password). A
// failed check stops the system.
#pragma once

#include <cstdint>

namespace vorn::engine {

// HOOK_POST_PASSWORD: 1 when a password was asked for and accepted, 0 when none was asked for.
uint64_t PostPasswordCheck();
// HOOK_SETUP_ENTER.
void SetupEnterPasswordCheck();

}  // namespace vorn::engine
