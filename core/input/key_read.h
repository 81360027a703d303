// One key from the console driver's key-code input, with a short wait, and the comparison of
// shift states that treats a wanted left-and-right pair as either key.
#pragma once

#include <cstdint>

#include "platform/base/result.h"
#include "platform/uefi/protocols/key_code_input.h"

namespace vorn::engine {

// How long a read waits for a key.
inline constexpr uint64_t kKeyWait100ns = 500'000;  // 50 ms
inline constexpr uint64_t kWaitWithoutLimit = ~uint64_t{0};

// Waits until the key event is signalled or the wait ends (EFI_NOT_READY). The firmware refuses
// WaitForEvent above TPL_APPLICATION, and the POST screen set-up and its password prompt run at
// TPL_CALLBACK, so there the event is polled instead.
Result<void> KeyEventWait(efi::Event keyEvent, uint64_t wait100ns);

// The first key waiting, or EFI_NOT_READY when none comes within the wait (a record that only
// reports a shift or lock change counts as none). Keys queued behind it are read and dropped.
Result<efi::KeyCodeRecord> KeyReadWithTimeout();

// Whether a key's shift state is the one wanted. Bit 31 (state valid) is ignored; a wanted pair of
// Shift, Control, Alt or logo bits accepts either key of the pair; a single wanted bit means
// exactly that key.
bool ShiftStateMatches(uint32_t actual, uint32_t wanted);

}  // namespace vorn::engine
