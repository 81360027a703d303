// The actions that end in the confirm box: save and leave, leave without saving, reset, save,
// load the previous values or the optimized defaults, save and restore the user defaults. Each
// handler of the action table and of the hot keys first asks (ConfirmBoxOpen); the box's buttons
// then carry the kind out here. A save that was refused or failed leaves nothing marked and setup
// stays open.
#pragma once

#include "features/dialogs/confirm_box.h"

namespace vorn::features {

// The confirmations, by their title and text tokens.
extern const ConfirmRecord kSaveAndExitRecord;
extern const ConfirmRecord kExitWithoutSavingRecord;
extern const ConfirmRecord kSaveAndResetRecord;
extern const ConfirmRecord kResetWithoutSavingRecord;
extern const ConfirmRecord kSaveValuesRecord;
extern const ConfirmRecord kLoadPreviousRecord;
extern const ConfirmRecord kLoadDefaultsRecord;
extern const ConfirmRecord kSaveUserDefaultsRecord;
extern const ConfirmRecord kRestoreUserDefaultsRecord;
extern const ConfirmRecord kGeneralHelpRecord;

// What the exit actions ask of the board screens around them (the front page, the dashboard, the
// fan and favourites pages); an empty member is a screen the board does not have.
struct ExitNeighbours {
  void (*frontPageLayoutSave)() = nullptr;      // writes "FPLayoutOrder"
  void (*dashboardTakeOver)() = nullptr;        // the dashboard's tuning mode and boot order
  void (*dashboardDefaultsLoaded)() = nullptr;  // rebuilds its contents from the loaded values
  void (*overclockModeRefresh)() = nullptr;     // the board's overclocking mode after loaded defaults
  void (*frontPageShow)() = nullptr;            // makes the front page the main page and shows it
  void (*bootOrderPageShow)() = nullptr;        // the front page's "Boot Order" and "BBS Menu" pages
  void (*bbsMenuPageShow)() = nullptr;
  void (*leaveCleanup)() = nullptr;       // what the front end drops when a driver's form is left
  void (*otherRootsRefresh)() = nullptr;  // the front page's and the pinned editor's texts
  void (*favouritesSave)() = nullptr;     // writes "Pinned"
};
ExitNeighbours& EngineExitNeighbours();

// The box's buttons by action kind.
void ConfirmBoxOnOk(ConfirmKind kind);
void ConfirmBoxOnCancel(ConfirmKind kind);

// The action table's handlers.
void ConfirmSaveAndExit();
void ConfirmExitWithoutSaving();
void ConfirmResetWithoutSaving();
void ConfirmSaveValues();
void ConfirmLoadPrevious();
void ConfirmLoadDefaults();
void ConfirmSaveUserDefaults();
void ConfirmRestoreUserDefaults();

// The hot keys' handlers.
void HotKeySave();
void HotKeyLoadPrevious();
void HotKeyLoadDefaults();
void HotKeyHelp();
void HotKeyEscape();

// Marks the texts of the mode roots that exist for a refresh.
void RefreshRootPageTexts();

}  // namespace vorn::features
