// The POST key poll: reads the keys typed during POST and turns the setup keys, the boot-menu key,
// the boot hot keys and TAB into requests of the POST flow. It is the default and first handler of
// HOOK_POST_KEY_POLL, which the 0.5 s poll timer and the POST wait dispatch.
#pragma once

#include <cstdint>

#include "platform/uefi/protocols/console.h"

namespace vorn::engine {

// Reads the keys waiting; each one read drops the keys queued behind it. The status that ended
// the reading (EFI_NOT_READY once no key is left).
efi::Status PostKeyPoll();
// PostKeyPoll in the hook's two-argument form (both arguments are 0 in every call of the flow).
void PostKeyPollHook(uintptr_t, uintptr_t);

// Offers the key to the platform's key checks; true when one claimed it.
bool PostKeyCheckRun(const efi::KeyData& key);

}  // namespace vorn::engine
