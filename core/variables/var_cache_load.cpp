#include "core/variables/var_cache_load.h"

#include <algorithm>
#include <cstring>

#include "core/boot/boot_options.h"
#include "core/boot/legacy_groups.h"
#include "core/post/post_flow.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache_state.h"
#include "core/variables/var_storage.h"
#include "core/variables/variable_records.h"

namespace vorn::engine {
namespace {

constexpr uint32_t kDynamicPageCount = Index(SetupVariable::DynamicPageCount);
// The part of the dynamic-page count that other drivers change behind the cache's back.
constexpr size_t kDynamicPageCountLiveBytes = 2;

// The stored values are read again until the front end runs or the system boots, and whenever
// the variable list changed.
bool StoredValuesStale(const VariableCacheState& state, uint32_t count) {
  return !state.stored.Present() || state.stored.Count() != count || EnginePostFlow().status <= PostStatus::InSetup;
}

Result<void> ReadStoredValues(VariableCacheState& state, uint32_t count) {
  state.stored.Release();
  state.stored = TRY(VarCacheArray::Create(count));
  for (uint32_t index = 0; index < count; ++index) {
    if (auto value = VarReadByIndex(index)) *state.stored.At(index) = std::move(*value);
  }
  return Ok();
}

void RefreshLiveBytes(VarCacheEntry& stored) {
  auto fresh = VarReadByIndex(kDynamicPageCount);
  if (!fresh) return;
  std::memcpy(stored.Data(), fresh->Data(), std::min({kDynamicPageCountLiveBytes, fresh->Size(), stored.Size()}));
}

// Entries storage could not give take the fallback's value; EFI_OUT_OF_RESOURCES when a copy
// cannot be made (the entry stays empty and the others are still filled).
Result<void> FillFromFallback(VarCacheArray& working, const VarCacheArray& fallback) {
  Result<void> status = Ok();
  for (uint32_t index = 0; index < working.Count(); ++index) {
    VarCacheEntry& entry = *working.At(index);
    const VarCacheEntry* spare = fallback.At(index);
    if (entry.HasData() || spare == nullptr || spare->Size() == 0) continue;
    if (auto copy = spare->Clone())
      entry = std::move(*copy);
    else
      status = Fail(status::kOutOfResources);
  }
  return status;
}

void NormalizeOptionOrder(VarCacheEntry* entry, const OptionTable& table) {
  if (entry == nullptr || !entry->HasData() || table.records.empty()) return;
  const MutableBytes order = entry->Span();
  for (size_t at = 0; at + sizeof(uint16_t) <= order.size(); at += sizeof(uint16_t)) {
    const BootOptionRecord* record = table.Find(LoadU16(order, at));
    if (record != nullptr && !record->IsActive() && !record->IsHidden()) StoreU16(order, at, table.placeholder);
  }
}

void NormalizeLegacyOrder(VarCacheEntry* entry, uint16_t placeholder) {
  if (entry == nullptr || !entry->HasData()) return;
  const MutableBytes order = entry->Span();
  for (auto group = LegacyGroupAt(order, 0); group; group = LegacyGroupAt(order, group->End())) {
    for (size_t i = 0; i < group->EntryCount(); ++i) {
      const size_t at = group->EntriesAt() + i * kLegacyEntrySize;
      if (LoadU16(order, at) >= kLegacyDisabledEntries) StoreU16(order, at, placeholder);
    }
  }
}

}  // namespace

Result<void> VarCacheCreate(VarCacheArray& array) {
  VariableCacheState& state = EngineVariables();
  const uint32_t count = VariableCount();
  if (StoredValuesStale(state, count)) TRY(ReadStoredValues(state, count));

  array = TRY(VarCacheArray::Create(count));
  for (uint32_t index = 0; index < count; ++index) {
    VarCacheEntry& stored = *state.stored.At(index);
    if (!stored.HasData()) continue;
    if (index == kDynamicPageCount) RefreshLiveBytes(stored);
    auto copy = stored.Clone();
    if (!copy) return Fail(status::kOutOfResources);
    *array.At(index) = std::move(*copy);
  }
  return Ok();
}

Result<void> VarCacheLoad(const VarCacheArray* fallback) {
  VariableCacheState& state = EngineVariables();
  if (state.working.Present()) {
    VarCacheFreeOriginal();
    state.working.Release();
  }
  // Setup data without variables is a broken build; the boot goes on without a cache.
  if (VariableCount() == 0) return Fail(status::kNotReady);

  TRY(VarCacheCreate(state.working));
  Result<void> status = fallback != nullptr ? FillFromFallback(state.working, *fallback) : Ok();
  VarCacheNormalizeOrders(state.working);
  return status;
}

void VarCacheFreeOriginal() { EngineVariables().stored.Release(); }

void VarCacheNormalizeOrders(VarCacheArray& array) {
  NormalizeOptionOrder(array.At(Index(SetupVariable::BootOrder)), OptionTableOf(OptionKind::Boot));
  NormalizeOptionOrder(array.At(Index(SetupVariable::DriverOrder)), OptionTableOf(OptionKind::Driver));
  NormalizeLegacyOrder(array.At(Index(SetupVariable::LegacyDeviceOrder)), EngineBootOptions().bootPlaceholder);
}

}  // namespace vorn::engine
