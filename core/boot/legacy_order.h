// What the variable cache, the defaults and the save need of the legacy device order, which only
// a platform with a legacy BIOS (and its BBS table) can answer. The boot manager fills these in
// when it finds the legacy BIOS; while they are empty the engine behaves as on a machine without
// one: nothing converts, aligns or names a legacy device.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/variables/var_cache_entry.h"
#include "platform/base/bytes.h"

namespace vorn::engine {

struct LegacyOrderLinks {
  // The whole new cached LegacyDevOrder after the slot at byte `offset` of the selected group is set
  // to `value`; nothing when the edit cannot be made.
  std::optional<VarCacheEntry> (*slotSet)(uint16_t value, uint32_t offset) = nullptr;
  // The cached LegacyDevOrder rebuilt from a defaults value; `order` stays as it is on failure.
  Result<void> (*fromDefaults)(VarCacheEntry& order, Bytes defaults) = nullptr;
  // A default LegacyDevOrder aligned with the current groups; nothing when it cannot be aligned.
  std::optional<VarCacheEntry> (*defaultsNormalize)(Bytes value) = nullptr;
  // The device path (end node included) of the device of a BBS table entry.
  std::optional<std::vector<uint8_t>> (*bbsDevicePath)(uint16_t bbsIndex) = nullptr;
};

LegacyOrderLinks& EngineLegacyOrderLinks();

}  // namespace vorn::engine
