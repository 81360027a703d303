// The 32-bit ids that DNS queries and PPP exchanges carry, drawn from the real-time clock.
#pragma once

#include <cstdint>

#include "platform/uefi/base.h"

namespace vorn::net {

// The complement of the hour in the top byte, then day, minute and second, mixed with the year
// and the nanoseconds.
uint32_t RandomIdFromTime(const efi::Time& now);
// From the clock now; a clock that cannot be read gives the id of an all-zero time.
uint32_t MakeRandomId();

}  // namespace vorn::net
