// Deleting a boot or driver option in setup: the option leaves the engine's table and the cached
// order at once, and its variable goes when the settings are saved. Discarding the settings puts
// the option back where it was.
#pragma once

#include <cstdint>

#include "core/boot/boot_options.h"
#include "platform/base/result.h"

namespace vorn::engine {

// Refused (without change) for a BBS option, a number without an option, or without a cached
// order; on success the POST services show "Boot Option Deleted Successfully".
efi::Status BootOptionDelete(uint16_t number);
efi::Status DriverOptionDelete(uint16_t number);

// The save of an order calls this: the variables of the options of that kind deleted since are
// deleted.
void OptionDeletionsSave(OptionKind kind);
// Discarding the settings calls this: the deleted options are back in their tables.
void OptionDeletionsDiscard();

}  // namespace vorn::engine
