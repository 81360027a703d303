// Case-insensitive comparison of UTF-16 text, as the firmware's collation driver does it.
#pragma once

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::fw {

// Unicode Collation 2, or the first-generation protocol when the firmware has only that one (both
// share one member table).
Result<efi::UnicodeCollationProtocol*> UnicodeCollationLocate();

}  // namespace vorn::fw
