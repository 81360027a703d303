#include "core/save/save_changes.h"

#include "core/hooks/hook_table.h"
#include "core/save/confirmations.h"
#include "core/save/legacy_order_save.h"
#include "core/save/option_order_save.h"
#include "core/save/save_signals.h"
#include "core/util/events.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "core/variables/variable_records.h"

namespace vorn::engine {
namespace {

// The variable of the setup-changed varstore id tells the platform that setup changed settings.
void MarkSetupChanged() {
  const auto found = VarFindByStoreId();
  if (!found) return;
  const uint16_t changed = 1;
  static_cast<void>(VarCacheSetValue(found->index, 0, AsBytes(&changed, sizeof changed)));
}

// A later discard restores the language that was saved, not an older one.
void KeepSavedLanguage(VariableCacheState& state) {
  const VarCacheEntry* language = state.working.At(Index(SetupVariable::PlatformLanguage));
  if (language == nullptr || !language->HasData()) return;
  if (auto copy = language->Clone()) state.keptLanguage = std::move(*copy);
}

// A driver that answers RouteConfig with EFI_NOT_FOUND or EFI_UNSUPPORTED keeps no such store:
// there was nothing to write, which is no failure of the save.
bool NoStoreBehind(uint32_t index, efi::Status status) {
  if (status != status::kNotFound && status != status::kUnsupported) return false;
  const auto record = VariableRecordAt(index);
  return record && !VarIsNvramBacked(index, **record);
}

}  // namespace

Result<void> SaveSetupVariable(uint32_t index) {
  VarCacheEntry* entry = EngineVariables().working.At(index);
  if (entry == nullptr) return Fail(status::kInvalidParameter);
  // An order without a value is saved only when no option is left to stand in it (the last one
  // was deleted), never as "every option disabled".
  const auto saveOrder = [entry](OptionKind kind) {
    if (!entry->HasData() && !OptionTableOf(kind).records.empty()) return Ok();
    return SaveOptionOrder(kind, entry->View());
  };
  switch (SetupVariable(index)) {
    case SetupVariable::BootOrder: return saveOrder(OptionKind::Boot);
    case SetupVariable::DriverOrder: return saveOrder(OptionKind::Driver);
    default: break;
  }
  if (!entry->HasData()) return Ok();
  switch (SetupVariable(index)) {
    case SetupVariable::LegacyDeviceOrder: return SaveLegacyDevOrder(*entry);
    default: return VarWriteByIndex(index, entry->View());
  }
}

Result<void> SaveAllVariables() {
  VariableCacheState& state = EngineVariables();
  SignalProtocolGuid(kBeforeSaveSignal);
  if (state.setupChangedFlag) MarkSetupChanged();

  Result<void> outcome = Ok();
  const uint32_t count = std::min(VariableCount(), state.working.Count());
  for (uint32_t index = 0; index < count; ++index) {
    const Result<void> saved = SaveSetupVariable(index);
    if (outcome && !saved && !NoStoreBehind(index, saved.status())) outcome = saved;
  }
  KeepSavedLanguage(state);

  HookDispatch(HookId::HOOK_SAVE_AFTER, HookStub);
  SignalProtocolGuid(kAfterSaveSignal);
  return outcome;
}

Result<bool> SaveChanges(const ConfirmationBox* message) {
  if (message != nullptr && !FormConfirm(*message)) return false;
  if (!FormSubmitAllowed()) return false;
  TRY(SaveAllVariables());
  return true;
}

Result<bool> SpecialControlSave() {
  Result<bool> saved = SaveChanges(&kSaveAndResetBox);
  if (saved && *saved) {
    VariableCacheState& state = EngineVariables();
    state.changesSavedFlag = true;
    state.setupChangedFlag = true;
  }
  return saved;
}

}  // namespace vorn::engine
