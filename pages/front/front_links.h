// What the front end's callbacks, hot keys and special actions call of the screens built above
// the pages layer: the confirm box and the exit actions, the dialogs, the Advanced mode and the
// board screens. driver/ (or the features that own them) fill the links in; while one is empty
// that screen does not exist, and the key or action that would open it does nothing, rather than
// pretend a dialog was answered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pages/tree/page_item.h"
#include "platform/uefi/protocols/hii.h"
#include "platform/uefi/protocols/post_records.h"

namespace vorn::pages {

// What the confirm box's Ok does after it was filled with a record (the exit actions act on it).
enum class ConfirmKind : uint8_t {
  SaveAndExit = 1,
  ExitWithoutSaving = 2,
  SaveValues = 3,
  LoadPrevious = 4,
  LoadDefaults = 5,
  SaveUserDefaults = 6,
  RestoreUserDefaults = 7,
  SaveAndReset = 9,
  ResetWithoutSaving = 10,
  BootOrderSaveAndExit = 15,
  BackExitWithoutSaving = 16,  // from a driver's form: the engine's back action
  ClearPassword = 18,          // the password dialog's "Clear Old Password. Continue?"
  RetryPassword = 19,          // its errors: back to the dialog
  Warning = 20,
  PopupListError = 21,
  MessageBox = 22,  // the modal message box: its buttons answer
  Notice = 23,
  BootMenuSaveAndExit = 24,
  LineLimit = 30,
  StartShell = 0xFF,  // any kind without a meaning of its own starts the shell
};

// A confirmation's title and text, tokens of the driver's own strings.
struct ConfirmRecord {
  efi::StringId title;
  efi::StringId text;
};

struct FrontEndLinks {
  // ---- The confirm box and a plain message --------------------------------------------------------
  // Fills the confirm box with the record and shows it (no focus item).
  void (*confirmBoxOpen)(const ConfirmRecord& record, ConfirmKind kind) = nullptr;
  // A message of one button.
  void (*messageBox)(std::u16string_view title, std::u16string_view text) = nullptr;

  // ---- The hot keys' screens ---------------------------------------------------------------------
  void (*pinnedHotKey)() = nullptr;
  void (*jxModeToggleKey)() = nullptr;
  void (*bootMenuKey)() = nullptr;
  void (*screenCaptureKey)() = nullptr;
  void (*fanPageHotKey)() = nullptr;
  void (*hotKeySave)() = nullptr;
  void (*hotKeyLoadPrevious)() = nullptr;
  void (*hotKeyLoadDefaults)() = nullptr;
  void (*hotKeyHelp)() = nullptr;
  void (*hotKeyEscape)() = nullptr;

  // ---- The keyed actions of special controls ------------------------------------------------------
  void (*jxFlashRun)() = nullptr;
  void (*confirmSaveAndExit)() = nullptr;
  void (*confirmExitWithoutSaving)() = nullptr;
  void (*showSaveSummary)() = nullptr;
  void (*confirmResetWithoutSaving)() = nullptr;
  void (*confirmSaveValues)() = nullptr;
  void (*confirmLoadPrevious)() = nullptr;
  void (*confirmLoadDefaults)() = nullptr;
  void (*confirmSaveUserDefaults)() = nullptr;
  void (*confirmRestoreUserDefaults)() = nullptr;

  // ---- Dialogs the event callback opens -----------------------------------------------------------
  // The password dialog for an engine password question: opens it, and takes its keys.
  void (*passwordDialogOpen)(ItemDescriptor& descriptor) = nullptr;
  void (*passwordDialogEditKey)(ItemDescriptor& descriptor, const PageEvent& event) = nullptr;
  // Rebuilds the popup list and binds it to the descriptor (a driver's submenu may ask for it).
  void (*popupListPrepare)(ItemDescriptor& descriptor) = nullptr;
  // Clears the popup list's choice as its Ok button does; true when the popup list is shown.
  void (*popupListDismiss)() = nullptr;
  bool (*popupListShown)() = nullptr;

  // ---- The Advanced mode and the dashboard ---------------------------------------------------------
  // Shows the page list of the engine page (making it the main page), or does nothing when the
  // mode has no list for it.
  void (*advShowPage)(uint16_t pageIndex) = nullptr;
  // The frame's root and current list, its periodic work and where Escape goes on the favourites tab.
  PageItem* (*advRoot)() = nullptr;
  PageItem* (*advCurrentList)() = nullptr;
  uint16_t (*advCurrentFormId)() = nullptr;  // the form of the page list shown
  void (*advInfoTick)(ItemDescriptor& descriptor) = nullptr;
  // The text of a DRAM read-back box (prompt token, form, box type) while its form is shown.
  std::optional<std::u16string> (*readbackBoxText)(uint16_t promptToken, uint16_t formId, uint8_t type) = nullptr;
  bool (*advFavouritesBack)() = nullptr;              // true when it went back
  const ItemDescriptor* (*advFocusItem)() = nullptr;  // the Advanced page's remembered focus
  // The texts of the screens kept between shows (the mode roots, the front page and its pages)
  // read again: the language changed.
  void (*rootTextsRefresh)() = nullptr;
  PageItem* (*jxRoot)() = nullptr;
  void (*jxModeShowPage)() = nullptr;
  // The dashboard's processor-fan chart drawn again from the fan records (after the fan page
  // applied a setting).
  void (*jxFanChartRefresh)() = nullptr;
  void (*jxModeInfoTick)(ItemDescriptor& descriptor) = nullptr;
  // Setting up the screens once the engine's data is ready: the Advanced mode makes its page lists
  // and shows `startForm`; the board screens follow.
  void (*screensPrepare)() = nullptr;
  void (*screensShow)(uint16_t startForm) = nullptr;
  // Everything the screens built, released when the front end ends.
  void (*screensRelease)() = nullptr;
  // The USB flash update, run instead of the setup pages when the machine starts for an update;
  // the status of clearing the update request.
  efi::Status (*flashUpdateRun)() = nullptr;
  // True at a flash-update or recovery boot, which also starts the USB flash update.
  bool (*flashBootMode)() = nullptr;

  // ---- Other drivers' popups while the front end runs --------------------------------------------
  // The graphical forms of the POST services' message box, selection menu and progress box; an
  // empty link leaves the engine's own.
  efi::Status(EFIAPI* postMessageBox)(const efi::Char16* title, const efi::Char16* message, uint8_t type,
                                      uint8_t* answer) = nullptr;
  efi::Status(EFIAPI* postShowMenu)(efi::HiiHandle handle, efi::StringId title, efi::StringId help,
                                    efi::PostMenuItem* items, uint16_t count, uint16_t* selection) = nullptr;
  efi::Status(EFIAPI* postProgressBox)(uintptr_t operation, const efi::Char16* title, const efi::Char16* message,
                                       const efi::Char16* legend, uintptr_t percent, void** box,
                                       efi::PostHotKey* key) = nullptr;
};

FrontEndLinks& FrontLinks();

}  // namespace vorn::pages
