#include "core/boot/boot_variables.h"

#include <cstring>

#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"

namespace vorn::engine {
namespace {

std::vector<uint16_t> AsNumbers(Bytes bytes) {
  std::vector<uint16_t> numbers(bytes.size() / sizeof(uint16_t));
  if (!numbers.empty()) std::memcpy(numbers.data(), bytes.data(), numbers.size() * sizeof(uint16_t));
  return numbers;
}

// The working value as the cache holds it; nothing without a cache or a value.
const VarCacheEntry* WorkingValue(SetupVariable variable) {
  const VarCacheEntry* entry = EngineVariables().working.At(Index(variable));
  return entry != nullptr && entry->HasData() ? entry : nullptr;
}

}  // namespace

std::optional<std::vector<uint16_t>> CachedOrder(SetupVariable order, bool orStore) {
  if (const VarCacheEntry* entry = WorkingValue(order)) return AsNumbers(entry->View());
  if (!orStore) return std::nullopt;
  auto stored = VarReadByIndex(Index(order));
  if (!stored) return std::nullopt;
  return AsNumbers(stored->View());
}

void ReplaceCachedOrder(SetupVariable order, std::span<const uint16_t> numbers) {
  VarCacheEntry* entry = EngineVariables().working.At(Index(order));
  if (entry == nullptr) return;
  if (auto value = VarCacheEntry::CopyOf(AsBytes(numbers.data(), numbers.size() * sizeof(uint16_t))))
    *entry = std::move(*value);
}

std::optional<std::vector<uint8_t>> CachedLegacyDevOrder() {
  const VarCacheEntry* entry = WorkingValue(SetupVariable::LegacyDeviceOrder);
  if (entry == nullptr) return std::nullopt;
  return std::vector<uint8_t>(entry->View().begin(), entry->View().end());
}

Result<void> SetCachedCount(SetupVariable count, uint16_t value) {
  return VarCacheSetValue(Index(count), 0, AsBytes(&value, sizeof value));
}

void RefreshCached(SetupVariable variable) { VarCacheRefreshIndex(Index(variable)); }

bool SettingChanged() { return EngineVariables().settingChangedFlag; }

Result<void> WorkingCacheLoad() {
  const VarCacheArray& standard = EngineVariables().standard;
  return VarCacheLoad(standard.Present() ? &standard : nullptr);
}

}  // namespace vorn::engine
