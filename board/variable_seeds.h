// Variables the board creates when they are missing, before the setup driver runs: the settings
// that the driver expects some board to own. Each entry is written only when the variable is absent,
// so a user's saved choice is never overwritten.
#pragma once

#include <span>

#include "platform/base/bytes.h"
#include "platform/base/result.h"
#include "platform/uefi/base.h"

namespace vorn::board {

struct VariableSeed {
  const char16_t* name;
  efi::Guid vendor;
  uint32_t attributes;
  Bytes value;
};

// Writes every absent variable of `seeds`; fails with the first write that fails.
Result<void> SeedVariables(std::span<const VariableSeed> seeds);
// The board's own list.
Result<void> SeedVariables();

}  // namespace vorn::board
