// The boot manager's window on the working variable cache: the cached orders (setup variables 7
// and 23), the cached legacy device order (8), the counts it keeps there (11, 12, 22) and the
// changed-settings flag. Every read and write of the cache by the boot manager goes through here,
// so that the cache's owner can change its accessors without the boot manager noticing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/variables/setup_variable.h"
#include "platform/base/result.h"

namespace vorn::engine {

// The cached value of an order variable as option numbers; nothing when the cache has no value.
// With `orStore`, a value the cache lacks is read from storage (the cache-or-store read).
std::optional<std::vector<uint16_t>> CachedOrder(SetupVariable order, bool orStore = false);
// Replaces the cached value of an order variable as it stands (no conversion, no changed flag).
void ReplaceCachedOrder(SetupVariable order, std::span<const uint16_t> numbers);
// The cached "LegacyDevOrder" bytes; nothing when the cache has no value.
std::optional<std::vector<uint8_t>> CachedLegacyDevOrder();
// Sets a u16 engine variable (an option or entry count) through the cache's setter.
Result<void> SetCachedCount(SetupVariable count, uint16_t value);
// Reads the variable from storage into its working-cache entry again.
void RefreshCached(SetupVariable variable);
// True once a setting was changed since the cache was built.
bool SettingChanged();
// (Re)builds the working cache, with the standard defaults for what storage lacks.
Result<void> WorkingCacheLoad();

}  // namespace vorn::engine
