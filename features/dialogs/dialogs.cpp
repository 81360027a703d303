#include "features/dialogs/dialogs.h"

#include "features/dialogs/confirm_box.h"
#include "features/dialogs/date_time_dialog.h"
#include "features/dialogs/password_dialog.h"
#include "features/dialogs/popup_list.h"
#include "features/dialogs/progress_box.h"
#include "features/dialogs/text_entry.h"
#include "features/exit/exit_actions.h"
#include "features/modes/language_list.h"

namespace vorn::features {

void DialogLinksFill(pages::FrontEndLinks& links) {
  SetConfirmButtonHandlers({.onOk = ConfirmBoxOnOk, .onCancel = ConfirmBoxOnCancel});
  links.confirmBoxOpen = ConfirmBoxOpen;
  links.messageBox = [](std::u16string_view title, std::u16string_view text) {
    (void)GuiMessageBoxTexts(title, text, uint8_t(MessageBoxType::OkOnly), nullptr);
  };
  links.bootMenuKey = BootMenuKey;
  links.hotKeySave = HotKeySave;
  links.hotKeyLoadPrevious = HotKeyLoadPrevious;
  links.hotKeyLoadDefaults = HotKeyLoadDefaults;
  links.hotKeyHelp = HotKeyHelp;
  links.hotKeyEscape = HotKeyEscape;
  links.confirmSaveAndExit = ConfirmSaveAndExit;
  links.confirmExitWithoutSaving = ConfirmExitWithoutSaving;
  links.confirmResetWithoutSaving = ConfirmResetWithoutSaving;
  links.confirmSaveValues = ConfirmSaveValues;
  links.confirmLoadPrevious = ConfirmLoadPrevious;
  links.confirmLoadDefaults = ConfirmLoadDefaults;
  links.confirmSaveUserDefaults = ConfirmSaveUserDefaults;
  links.confirmRestoreUserDefaults = ConfirmRestoreUserDefaults;
  links.passwordDialogOpen = PasswordDialogOpen;
  links.passwordDialogEditKey = PasswordDialogEditKey;
  links.popupListPrepare = PopupListPrepare;
  links.popupListDismiss = PopupListDismiss;
  links.popupListShown = PopupListShown;
  links.postMessageBox = GuiPostMessageBox;
  links.postShowMenu = GuiPostShowMenu;
  links.postProgressBox = ProgressBoxCallback;
}

void DialogsRelease() {
  LanguageListRelease();
  DateTimeRelease();
  TextEntryRelease();
  PasswordDialogRelease();
  PopupListRelease();
  ProgressDialogRelease();
  ConfirmBoxRelease();
}

}  // namespace vorn::features
