// Date and time questions. Their flags choose where the value lives: in the question's variable
// (a date as u16 year, u8 month, u8 day; a time as u8 hour, minute, second, at the question's
// offset), in the real-time clock, or in the wake-up timer. Values are exchanged as EFI_TIME.
#pragma once

#include "core/setup_data/records.h"
#include "platform/base/result.h"
#include "platform/uefi/base.h"

namespace vorn::engine {

// EFI_UNSUPPORTED for a storage kind that does not exist; the variable's or clock's failure.
Result<void> DateTimeControlRead(const ControlRecord& control, efi::Time& time);

// A value stored in a variable keeps the stored field for a month, day, hour, minute or second
// that is out of range (or the first valid value when the stored one is out of range too).
Result<void> DateTimeControlWrite(const ControlRecord& control, const efi::Time& time);

}  // namespace vorn::engine
