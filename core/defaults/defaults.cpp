#include "core/defaults/defaults.h"

#include <algorithm>
#include <cstring>

#include "core/boot/legacy_order.h"
#include "core/defaults/form_controls.h"
#include "core/hooks/hook_table.h"
#include "core/links/form_engine.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "core/variables/variable_records.h"
#include "forms/records/form_tables.h"
#include "forms/records/ifr_accessors.h"
#include "platform/services/variables.h"

namespace vorn::engine {
namespace {

constexpr uint32_t kEngineSetup = Index(SetupVariable::EngineSetup);
// The engine variable at its full size: the passwords and the quiet-boot mode byte behind them.
constexpr size_t kEngineSetupSize = kPasswordFieldsSize + 1;

// The controls' own defaults never set these: their cached forms are built elsewhere.
bool TakesControlDefaults(uint32_t index) {
  return index != Index(SetupVariable::PlatformLanguage) && index != Index(SetupVariable::BootOrder) &&
         index != Index(SetupVariable::LegacyDeviceOrder);
}

// Sets the engine's current page for its scope, which tells name/value stores apart.
class CurrentPageScope {
 public:
  CurrentPageScope() : saved_(EngineCurrentPageIndex()) {}
  ~CurrentPageScope() { EngineCurrentPageIndex() = saved_; }
  CurrentPageScope(const CurrentPageScope&) = delete;
  CurrentPageScope& operator=(const CurrentPageScope&) = delete;
  void Show(uint32_t page) { EngineCurrentPageIndex() = page; }

 private:
  uint32_t saved_;
};

void ApplyControlDefaults(const ControlRecord& control, bool intoWorking) {
  if (!TakesControlDefaults(control.variableIndex) || control.valueSize == 0 || control.opcode == 0) return;
  VariableCacheState& state = EngineVariables();
  const uint16_t offset = IfrGetVarOffset(control);
  // A question without storage has no place in any variable.
  if (offset == kNoVarOffset) return;
  const Bytes manufacturing(control.Defaults(), control.valueSize);
  const Bytes standard(control.Defaults() + control.valueSize, control.valueSize);
  // A default that cannot be placed leaves the variable's other sources.
  static_cast<void>(VarBufferWrite(state.manufacturing, control.variableIndex, offset, manufacturing));
  static_cast<void>(VarBufferWrite(state.standard, control.variableIndex, offset, standard));
  if (intoWorking) static_cast<void>(VarBufferWrite(state.working, control.variableIndex, offset, standard));
}

// What a variable's defaults start from: its stored value, or zeros of its declared size when
// storage has none, so that the controls' defaults fill a value of the full size and not only as
// far as the last question that has a default.
Result<VarCacheEntry> StartingValue(uint32_t index) {
  if (auto stored = VarReadByIndex(index)) return stored;
  const VariableRecord* record = TRY(VariableRecordAt(index));
  if (record->size == 0) return Fail(status::kNotFound);
  return VarCacheEntry::Zeroed(record->size);
}

// Both arrays start as the stored values.
Result<void> ArraysFromStorage(VariableCacheState& state, uint32_t count) {
  state.standard.Release();
  state.manufacturing.Release();
  state.standard = TRY(VarCacheArray::Create(count));
  state.manufacturing = TRY(VarCacheArray::Create(count));
  for (uint32_t index = 0; index < count; ++index) {
    auto stored = StartingValue(index);
    if (!stored) continue;
    if (auto copy = stored->Clone()) *state.manufacturing.At(index) = std::move(*copy);
    *state.standard.At(index) = std::move(*stored);
  }
  return Ok();
}

void ApplyDefaultStore(const char16_t* name, VarCacheArray& array) {
  auto image = fw::VariableReadAlloc(name, kDefaultStoreGuid);
  if (!image || image->size == 0) return;
  const NvarStore store = NvarStore::Open(image->bytes());
  for (uint32_t index = 0; index < array.Count(); ++index) DefaultFromStoreApply(index, store, *array.At(index));
}

// The stored value, padded behind with zeros, keeps the passwords of the entry it lands on.
void KeepPasswords(const VarCacheEntry& entry, VarCacheEntry& value) {
  const size_t fields = std::min(kPasswordFieldsSize, value.Size());
  std::memset(value.Data(), 0, fields);
  if (entry.HasData()) std::memcpy(value.Data(), entry.Data(), std::min(fields, entry.Size()));
}

void ClearOrderEntries(VarCacheArray& array) {
  for (SetupVariable order : {SetupVariable::BootOrder, SetupVariable::LegacyDeviceOrder, SetupVariable::DriverOrder})
    if (VarCacheEntry* entry = array.At(Index(order))) entry->Clear();
}

void DefaultOrderFrom(const char16_t* name, const efi::Guid& guid, VarCacheEntry* entry) {
  if (entry == nullptr) return;
  if (auto value = fw::VariableReadAlloc(name, guid))
    *entry = VarCacheEntry::Adopt(std::move(value->data), value->size);
}

void DefaultLegacyOrder(VarCacheEntry* entry) {
  if (entry == nullptr) return;
  auto value = fw::VariableReadAlloc(u"DefaultLegacyDevOrder", kDefaultLegacyDevOrderGuid);
  const auto normalize = EngineLegacyOrderLinks().defaultsNormalize;
  if (!value || normalize == nullptr) return;
  if (auto aligned = normalize(value->bytes())) *entry = std::move(*aligned);
}

}  // namespace

Result<void> DefaultsFromStore() {
  VariableCacheState& state = EngineVariables();
  TRY(ArraysFromStorage(state, VariableCount()));
  {
    CurrentPageScope current;
    ForEachFormControl([&](uint32_t pageIndex, const ControlRecord& control) {
      current.Show(pageIndex);
      ApplyControlDefaults(control, false);
    });
  }
  ApplyDefaultStore(kStandardDefaultsName, state.standard);
  ApplyDefaultStore(kManufacturingDefaultsName, state.manufacturing);
  return Ok();
}

void DefaultFromStoreApply(uint32_t index, const NvarStore& store, VarCacheEntry& entry) {
  const auto record = VariableRecordAt(index);
  if (!record) return;
  const std::u16string name = VariableName(**record);
  size_t size = 0;
  if (store.GetVariable(name, (*record)->guid, size, nullptr) != status::kBufferTooSmall) return;
  auto value = VarCacheEntry::Zeroed(size);
  if (!value || efi::IsError(store.GetVariable(name, (*record)->guid, size, value->Data()))) return;

  if (value->Size() == 0) return;
  if (index == kEngineSetup) KeepPasswords(entry, *value);
  if (entry.Size() < value->Size())
    entry = std::move(*value);
  else
    std::memcpy(entry.Data(), value->Data(), value->Size());
}

Result<void> DefaultsLoad() {
  VariableCacheState& state = EngineVariables();
  const Result<void> status = DefaultsFromStore();
  ClearOrderEntries(state.standard);
  ClearOrderEntries(state.manufacturing);

  state.keptLanguage.Clear();
  if (auto language = VarReadByIndex(Index(SetupVariable::PlatformLanguage))) state.keptLanguage = std::move(*language);

  DefaultOrderFrom(u"DefaultBootOrder", kDefaultBootOrderGuid, state.standard.At(Index(SetupVariable::BootOrder)));
  DefaultOrderFrom(u"DefaultDriverOrder", kDefaultDriverOrderGuid,
                   state.standard.At(Index(SetupVariable::DriverOrder)));
  DefaultLegacyOrder(state.standard.At(Index(SetupVariable::LegacyDeviceOrder)));
  HookDispatch(HookId::HOOK_DEFAULT_ORDERS_AFTER, HookStub);
  return status;
}

void PageDefaultsApply(const PageRecord& page, uint32_t firstNewIndex) {
  for (uint32_t i = 0; i < Forms().ControlCount(page.pageIndex); ++i) {
    const ControlRecord& control = *Forms().Control(page.pageIndex, i);
    ApplyControlDefaults(control, control.variableIndex > firstNewIndex);
  }
}

Result<void> SetupDataPrepare() {
  VariableCacheState& state = EngineVariables();
  const Result<void> status = [&]() -> Result<void> {
    TRY_STATUS(FormSetsReparse());
    FormCallbackSweep(efi::browser_action::kFormOpen);
    TRY(DefaultsLoad());
    TRY(VarCacheLoad(&state.standard));
    FormCallbackSweep(efi::browser_action::kRetrieve);

    // What is stored decides: with the variable absent the cache holds its 81-byte default, and
    // without this write every boot would come this way again.
    const VarCacheEntry* engineSetup = state.working.At(kEngineSetup);
    if (engineSetup == nullptr) return Ok();
    if (auto stored = VarReadByIndex(kEngineSetup); stored && stored->Size() > kPasswordFieldsSize) return Ok();
    VarCacheEntry full = TRY(VarCacheEntry::Zeroed(std::max(kEngineSetupSize, engineSetup->Size())));
    if (engineSetup->HasData()) std::memcpy(full.Data(), engineSetup->Data(), engineSetup->Size());
    TRY(VarWriteByIndex(kEngineSetup, full.View()));
    VarCacheEntryReload(*state.standard.At(kEngineSetup), kEngineSetup);
    VarCacheEntryReload(*state.manufacturing.At(kEngineSetup), kEngineSetup);
    return Ok();
  }();
  VarCacheFreeOriginal();
  return status;
}

}  // namespace vorn::engine
