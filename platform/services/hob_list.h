// The hand-off block list: where the earlier boot phases put the stack that boot-service code runs
// on. Only the firmware has one; the host's system table does not list it.
#pragma once

#include <cstdint>

#include "platform/base/bytes.h"
#include "platform/base/result.h"

namespace vorn::fw {

struct MemoryRange {
  uint64_t base = 0;
  uint64_t length = 0;

  uint64_t End() const { return base + length; }
  bool Holds(uint64_t address) const { return address >= base && address < End(); }
};

// The stack allocation record, in a list's bytes (from its first record to its end), that holds
// `address`: the earlier phases leave a record for each stack they ran on.
Result<MemoryRange> FindStackAllocation(Bytes hobList, uint64_t address);

// The boot-service stack that holds `address`, by the list in the configuration table; NotFound
// without a list or such a record, VolumeCorrupted for a list that runs out of its bounds.
Result<MemoryRange> BootServiceStack(uint64_t address);

}  // namespace vorn::fw
