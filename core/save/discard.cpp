#include "core/save/discard.h"

#include "core/boot/option_delete.h"
#include "core/hooks/hook_table.h"
#include "core/links/form_engine.h"
#include "core/save/confirmations.h"
#include "core/save/legacy_selection.h"
#include "core/save/save_signals.h"
#include "core/util/events.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"

namespace vorn::engine {
namespace {

// A reset stays due only for changes that were saved.
void ForgetUnsavedChanges(VariableCacheState& state) {
  state.setupChangedFlag = state.setupChangedFlag && state.changesSavedFlag;
}

}  // namespace

Result<bool> LoadPreviousValues(bool ask) {
  if (ask && !FormConfirm(kLoadPreviousValuesBox)) return false;
  VariableCacheState& state = EngineVariables();
  const auto legacyGroup = SelectedLegacyGroupNumber();

  // Options deleted in setup are back before the orders that name them are read again.
  OptionDeletionsDiscard();
  VarCacheFreeOriginal();
  const Result<void> reloaded = VarCacheLoad();
  if (state.keptLanguage.HasData())
    static_cast<void>(VarWriteByIndex(Index(SetupVariable::PlatformLanguage), state.keptLanguage.View()));
  HookDispatch(HookId::HOOK_DISCARD_AFTER, HookStub);
  LegacyGroupReselect(legacyGroup);
  ForgetUnsavedChanges(state);
  FormCallbackSweep(efi::browser_action::kRetrieve);
  SignalProtocolGuid(kAfterDiscardSignal);
  TRY(reloaded);
  return true;
}

bool ExitWithoutSaving() {
  if (!FormConfirm(kExitWithoutSavingBox)) return false;
  VariableCacheState& state = EngineVariables();
  ForgetUnsavedChanges(state);
  static_cast<void>(LoadPreviousValues(false));
  state.changesSavedFlag = false;
  return true;
}

}  // namespace vorn::engine
