// User defaults: the working cache packed into setup variable 3, one record a variable, and
// unpacked again. A record names its variable by index, GUID, name and size, so that defaults
// saved with one firmware still land on the right variable after the list changed.
#pragma once

#include <cstdint>

#include "platform/base/result.h"
#include "platform/uefi/base.h"

namespace vorn::engine {

// One record of the user-defaults variable; its value follows it. The variable starts with a u32
// record count.
struct __attribute__((packed)) UserDefaultsRecordHeader {
  uint32_t variableIndex;
  uint16_t valueSize;
  efi::Guid guid;
  char16_t name[40];
};
static_assert(sizeof(UserDefaultsRecordHeader) == 102);

// True for the variables user defaults never hold: themselves, lists and orders rebuilt at every
// start, and counts.
bool IsLeftOutOfUserDefaults(uint32_t index);

// Packs the working cache and stores it; nothing is written when memory runs out.
Result<void> UserDefaultsSave();

// Copies each record's value into the working entry of its variable. Records are read within the
// variable's bytes: the walk ends at the first one that does not fit, and a record whose
// variable is gone, or is one user defaults never hold, is passed over.
void UserDefaultsRestore();

}  // namespace vorn::engine
