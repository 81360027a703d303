// The board's simulated flash part. It keeps what a real part would be identified by: the identity
// record of the image last written, in a non-volatile variable, so that a write survives the reset
// that follows it. Until the first write the board runs the firmware its settings name.
#pragma once

#include "board/flash/firmware_identity.h"
#include "platform/base/result.h"

namespace vorn::board {

// The firmware on the part now.
FirmwareIdentity FlashPartRead();
// Programs an image whose identity was checked.
Result<void> FlashPartWrite(const FirmwareIdentity& identity);

}  // namespace vorn::board
