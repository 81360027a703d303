#include "features/exit/exit_actions.h"

#include <string>

#include "core/boot/boot_device.h"
#include "core/defaults/user_defaults.h"
#include "core/hii/hii_protocols.h"
#include "core/hooks/hook_table.h"
#include "core/post/boot_flow.h"
#include "core/save/discard.h"
#include "core/save/load_defaults.h"
#include "core/trace/trace.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "features/dialogs/password_dialog.h"
#include "forms/browser/form_browser.h"
#include "pages/events/dialog_stores.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_state.h"
#include "pages/hotkeys/save_settings.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_walks.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/misc.h"
#include "resources/string_tokens.h"
#include "toolkit/app/application.h"

namespace vorn::features {

const ConfirmRecord kSaveAndExitRecord{strings::kSaveAndExit, strings::kSaveAndExitQuestion};
const ConfirmRecord kExitWithoutSavingRecord{strings::kExitWithoutSaving, strings::kExitWithoutSavingQuestion};
const ConfirmRecord kSaveAndResetRecord{strings::kSaveAndReset, strings::kSaveAndResetQuestion};
const ConfirmRecord kResetWithoutSavingRecord{strings::kResetWithoutSaving, strings::kResetWithoutSavingQuestion};
const ConfirmRecord kSaveValuesRecord{strings::kSaveSetupValues, strings::kSaveConfigurationQuestion};
const ConfirmRecord kLoadPreviousRecord{strings::kLoadPreviousValuesTitle, strings::kLoadPreviousValuesQuestion};
const ConfirmRecord kLoadDefaultsRecord{strings::kLoadOptimizedDefaults, strings::kLoadOptimizedDefaultsQuestion};
const ConfirmRecord kSaveUserDefaultsRecord{strings::kSaveUserDefaults, strings::kSaveConfigurationQuestion};
const ConfirmRecord kRestoreUserDefaultsRecord{strings::kRestoreUserDefaults, strings::kRestoreUserDefaultsQuestion};
const ConfirmRecord kGeneralHelpRecord{strings::kAdvancedHelpTitle, strings::kAdvancedHelpText};

namespace {

using pages::FrontLinks;
using pages::Gui;
using pages::PageItem;

// The shell of the firmware volume, and the removable-media path tried on every volume after it.
constexpr const efi::Guid& kShellFile = vorn::engine::kDefaultBootFileGuid;
constexpr std::u16string_view kRemovableMediaPath = u"\\EFI\\BOOT\\BOOTX64.EFI";
constexpr uint32_t kBootOrderAttributes = efi::variable_attribute::kNonVolatile |
                                          efi::variable_attribute::kBootServiceAccess |
                                          efi::variable_attribute::kRuntimeAccess;

void Call(void (*operation)()) {
  if (operation != nullptr) operation();
}

void ShowMain() { pages::PageItemShow(Gui().mainPage, Gui().mainFocus); }

PageItem* RootOf(PageItem* (*root)()) { return root != nullptr ? root() : nullptr; }
PageItem* AdvancedRoot() { return RootOf(FrontLinks().advRoot); }
PageItem* DashboardRoot() { return RootOf(FrontLinks().jxRoot); }
bool Shows(PageItem* root) { return root != nullptr && pages::GuiShownPage() == root; }
bool MainIs(PageItem* root) { return root != nullptr && Gui().mainPage == root; }

// After values were loaded the Advanced page gets back the row or tab it remembered.
void ShowMainAtRememberedFocus() {
  const pages::ItemDescriptor* focus = Gui().mainFocus;
  if (MainIs(AdvancedRoot()) && FrontLinks().advFocusItem != nullptr) focus = FrontLinks().advFocusItem();
  pages::PageItemShow(Gui().mainPage, focus);
}

void EndMainLoop() {
  Gui().quitRequested = true;
  if (toolkit::CApplication::Exists()) toolkit::CApplication::Instance().RequestQuit();
}

engine::VariableCacheState& Flags() { return engine::EngineVariables(); }

// Leaving keeps the language of the values now in effect.
void KeepCurrentLanguage() {
  engine::VariableCacheState& state = Flags();
  const engine::VarCacheEntry* language = state.working.At(engine::Index(engine::SetupVariable::PlatformLanguage));
  if (language == nullptr || !language->HasData()) return;
  if (auto copy = language->Clone()) state.keptLanguage = std::move(*copy);
}

// The engine's language code follows the language variable of the values just loaded.
void TakeLanguageOfValues() {
  const engine::VarCacheEntry* language = Flags().working.At(engine::Index(engine::SetupVariable::PlatformLanguage));
  if (language == nullptr || !language->HasData()) return;
  std::string code;
  for (const uint8_t byte : language->View()) {
    if (byte == 0) break;
    code.push_back(char(byte));
  }
  engine::SetCachedPlatformLanguage(code);
}

// Save and leave (kind 1; kind 9 always resets). A refused or failed save leaves and marks nothing.
bool SaveForLeaving() {
  Call(EngineExitNeighbours().frontPageLayoutSave);
  if (MainIs(DashboardRoot())) Call(EngineExitNeighbours().dashboardTakeOver);
  const pages::SaveOutcome outcome = pages::SaveBootOptions();
  if (outcome == pages::SaveOutcome::Saved) return true;
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: the save did not complete, setup stays\n");
  ShowMain();
  return false;
}

void DiscardEdits() {
  engine::VariableCacheState& state = Flags();
  if (!state.changesSavedFlag) state.setupChangedFlag = false;
  (void)engine::LoadPreviousValues(false);
  RefreshRootPageTexts();
}

void SaveValues() {
  if (pages::SaveBootOptions() == pages::SaveOutcome::Saved) {
    KeepCurrentLanguage();
    Flags().changesSavedFlag = true;
  }
  ShowMain();
}

void LoadDefaults() {
  engine::VariableCacheState& state = Flags();
  engine::HookDispatchWithArgs(
      engine::HookId::HOOK_LOAD_DEFAULTS,
      [](uintptr_t defaults, uintptr_t) {
        (void)engine::LoadDefaultValues(*reinterpret_cast<const engine::VarCacheArray*>(defaults));
      },
      reinterpret_cast<uintptr_t>(&state.standard), 0);
  Call(EngineExitNeighbours().overclockModeRefresh);
  if (MainIs(DashboardRoot())) {
    pages::GuiDialogStores().pendingBootOrder.clear();
    Call(EngineExitNeighbours().dashboardDefaultsLoaded);
  }
  RefreshRootPageTexts();
  ShowMainAtRememberedFocus();
}

void TellFailure(efi::StringId text) {
  (void)GuiMessageBoxTokens(strings::kErrorTitle, text, uint8_t(MessageBoxType::OkOnly), nullptr);
}

void SavePendingBootOrder() {
  std::vector<uint16_t>& order = pages::GuiDialogStores().pendingBootOrder;
  if (!order.empty()) {
    const Result<void> written =
        fw::VariableWrite(u"BootOrder", efi::kGlobalVariableGuid, kBootOrderAttributes,
                          Bytes(reinterpret_cast<const uint8_t*>(order.data()), order.size() * sizeof(uint16_t)));
    if (!written) {
      engine::TraceDebugMessage(engine::trace_level::kError, "Vorn setup: BootOrder not written (%r)\n",
                                written.status());
      TellFailure(strings::kBootOrderNotSaved);
    } else {  // the cache follows, or a later save would write the old order back
      engine::VarCacheRefreshIndex(engine::Index(engine::SetupVariable::BootOrder));
    }
    std::vector<uint16_t>().swap(order);
  }
  Call(EngineExitNeighbours().frontPageShow);
}

efi::Status StartShell() {
  const efi::Status shell = engine::BootFvFileByGuid(kShellFile);
  if (!efi::IsError(shell)) return shell;
  return engine::BootFilePathOnAnyVolume(kRemovableMediaPath);
}

void FrontPageOrMain() {
  if (EngineExitNeighbours().frontPageShow != nullptr)
    EngineExitNeighbours().frontPageShow();
  else
    ShowMain();
}

}  // namespace

ExitNeighbours& EngineExitNeighbours() {
  static ExitNeighbours neighbours;
  return neighbours;
}

void ConfirmBoxOnOk(ConfirmKind kind) {
  engine::VariableCacheState& state = Flags();
  switch (kind) {
    case ConfirmKind::SaveAndExit:
      if (SaveForLeaving()) EndMainLoop();
      return;
    case ConfirmKind::SaveAndReset:
      if (!SaveForLeaving()) return;
      state.setupChangedFlag = true;
      EndMainLoop();
      return;
    case ConfirmKind::ExitWithoutSaving:
      DiscardEdits();
      state.changesSavedFlag = false;
      EndMainLoop();
      return;
    case ConfirmKind::BackExitWithoutSaving:
      DiscardEdits();
      Call(EngineExitNeighbours().leaveCleanup);
      state.changesSavedFlag = false;
      // Without a front page to go back to, leaving the top page leaves setup; so does leaving a
      // form that a driver sent on its own, whose caller waits for it.
      if (EngineExitNeighbours().frontPageShow == nullptr || !engine::EngineFormBrowser().sendFormHandles.empty()) {
        EndMainLoop();
        return;
      }
      EngineExitNeighbours().frontPageShow();
      return;
    case ConfirmKind::ResetWithoutSaving:
      state.setupChangedFlag = true;
      state.changesSavedFlag = false;
      EndMainLoop();
      return;
    case ConfirmKind::SaveValues: SaveValues(); return;
    case ConfirmKind::LoadPrevious:
      (void)engine::LoadPreviousValues(false);
      TakeLanguageOfValues();
      pages::RefreshOpenPages();
      ShowMainAtRememberedFocus();
      return;
    case ConfirmKind::LoadDefaults: LoadDefaults(); return;
    case ConfirmKind::SaveUserDefaults:
      if (!engine::UserDefaultsSave()) {
        engine::TraceDebugMessage(engine::trace_level::kError, "Vorn setup: user defaults not saved\n");
        TellFailure(strings::kUserDefaultsNotSaved);
      }
      KeepCurrentLanguage();
      ShowMain();
      return;
    case ConfirmKind::RestoreUserDefaults:
      engine::UserDefaultsRestore();
      RefreshRootPageTexts();
      ShowMainAtRememberedFocus();
      return;
    case ConfirmKind::BootOrderSaveAndExit: SavePendingBootOrder(); return;
    case ConfirmKind::BootMenuSaveAndExit: {
      // The front page is shown over the main page, which stays what it was.
      PageItem* main = Gui().mainPage;
      const pages::ItemDescriptor* focus = Gui().mainFocus;
      FrontPageOrMain();
      Gui().mainPage = main;
      Gui().mainFocus = focus;
      return;
    }
    case ConfirmKind::ClearPassword: PasswordDialogClearConfirmed(); return;
    case ConfirmKind::RetryPassword: PasswordDialogRetry(); return;
    case ConfirmKind::Warning:
    case ConfirmKind::PopupListError:
    case ConfirmKind::Notice:
    case ConfirmKind::LineLimit: ShowMain(); return;
    case ConfirmKind::MessageBox: MessageBoxAnswer(DialogAnswer::Ok); return;
    default: (void)StartShell(); return;
  }
}

void ConfirmBoxOnCancel(ConfirmKind kind) {
  switch (kind) {
    case ConfirmKind::SaveAndExit:
    case ConfirmKind::ExitWithoutSaving:
    case ConfirmKind::SaveValues:
    case ConfirmKind::LoadPrevious:
    case ConfirmKind::LoadDefaults:
    case ConfirmKind::SaveUserDefaults:
    case ConfirmKind::RestoreUserDefaults:
    case ConfirmKind::SaveAndReset:
    case ConfirmKind::ResetWithoutSaving:
    case ConfirmKind::BackExitWithoutSaving:
    case ConfirmKind::RetryPassword:
    case ConfirmKind::Warning:
    case ConfirmKind::PopupListError:
    case ConfirmKind::Notice:
    case ConfirmKind::LineLimit: ShowMain(); return;
    case ConfirmKind::BootOrderSaveAndExit:
      if (EngineExitNeighbours().bootOrderPageShow != nullptr) {
        EngineExitNeighbours().bootOrderPageShow();
        return;
      }
      ShowMain();
      return;
    case ConfirmKind::BootMenuSaveAndExit:
      if (EngineExitNeighbours().bbsMenuPageShow != nullptr) {
        EngineExitNeighbours().bbsMenuPageShow();
        return;
      }
      ShowMain();
      return;
    case ConfirmKind::ClearPassword: PasswordDialogRetry(); return;
    case ConfirmKind::MessageBox: MessageBoxAnswer(DialogAnswer::Cancel); return;
    default: FrontPageOrMain(); return;
  }
}

void ConfirmSaveAndExit() { ConfirmBoxOpen(kSaveAndExitRecord, ConfirmKind::SaveAndExit); }
void ConfirmExitWithoutSaving() { ConfirmBoxOpen(kExitWithoutSavingRecord, ConfirmKind::ExitWithoutSaving); }
void ConfirmResetWithoutSaving() { ConfirmBoxOpen(kResetWithoutSavingRecord, ConfirmKind::ResetWithoutSaving); }
void ConfirmSaveValues() { ConfirmBoxOpen(kSaveValuesRecord, ConfirmKind::SaveValues); }
void ConfirmLoadPrevious() { ConfirmBoxOpen(kLoadPreviousRecord, ConfirmKind::LoadPrevious); }
void ConfirmLoadDefaults() { ConfirmBoxOpen(kLoadDefaultsRecord, ConfirmKind::LoadDefaults); }
void ConfirmSaveUserDefaults() { ConfirmBoxOpen(kSaveUserDefaultsRecord, ConfirmKind::SaveUserDefaults); }
void ConfirmRestoreUserDefaults() { ConfirmBoxOpen(kRestoreUserDefaultsRecord, ConfirmKind::RestoreUserDefaults); }

void HotKeySave() {
  Call(EngineExitNeighbours().dashboardTakeOver);
  if (!Shows(AdvancedRoot()) && !Shows(DashboardRoot())) return;
  Call(FrontLinks().showSaveSummary);
}

void HotKeyLoadPrevious() {
  if (Shows(AdvancedRoot())) ConfirmLoadPrevious();
}

void HotKeyLoadDefaults() {
  if (Shows(AdvancedRoot()) || Shows(DashboardRoot())) ConfirmLoadDefaults();
}

void HotKeyHelp() {
  if (Shows(AdvancedRoot())) ConfirmBoxOpen(kGeneralHelpRecord, ConfirmKind::Warning);
}

void HotKeyEscape() {
  if (Shows(AdvancedRoot())) {
    ConfirmBoxOpen(kExitWithoutSavingRecord, ConfirmKind::BackExitWithoutSaving);
    return;
  }
  ShowMain();
}

void RefreshRootPageTexts() {
  for (PageItem* root : {AdvancedRoot(), DashboardRoot()}) {
    if (root != nullptr) pages::PageItemRefreshTexts(*root);
  }
  Call(EngineExitNeighbours().otherRootsRefresh);
}

}  // namespace vorn::features
