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

}  // namespace

std::optional<std::vector<uint16_t>> CachedOrder(SetupVariable order, bool orStore) {
  auto value = orStore ? VarCacheOrStoreRead(Index(order)) : VarCacheCopyOut(Index(order));
  if (!value || !value->HasData()) return std::nullopt;
  return AsNumbers(value->View());
}

void ReplaceCachedOrder(SetupVariable order, std::span<const uint16_t> numbers) {
  VarCacheEntry* entry = EngineVariables().working.At(Index(order));
  if (entry == nullptr) return;
  auto value = VarCacheEntry::CopyOf(AsBytes(numbers.data(), numbers.size() * sizeof(uint16_t)));
  if (value) *entry = std::move(*value);
}

std::optional<std::vector<uint8_t>> CachedLegacyDevOrder() {
  auto value = VarCacheCopyOut(Index(SetupVariable::LegacyDeviceOrder));
  if (!value || !value->HasData()) return std::nullopt;
  return std::vector<uint8_t>(value->View().begin(), value->View().end());
}

Result<void> SetCachedCount(SetupVariable count, uint16_t value) {
  return VarCacheSetValue(Index(count), 0, AsBytes(&value, sizeof value));
}

void RefreshCached(SetupVariable variable) { VarCacheRefreshIndex(Index(variable)); }

bool SettingChanged() { return EngineVariables().settingChangedFlag; }

Result<void> WorkingCacheLoad() { return VarCacheLoad(&EngineVariables().standard); }

}  // namespace vorn::engine
