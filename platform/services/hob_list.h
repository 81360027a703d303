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

// The stack's allocation record in a list's bytes (from its first record to its end).
Result<MemoryRange> FindStackAllocation(Bytes hobList);

// The boot-service stack named by the list in the configuration table; NotFound without a list or
// a stack record, VolumeCorrupted for a list that runs out of its bounds.
Result<MemoryRange> BootServiceStack();

}  // namespace vorn::fw
