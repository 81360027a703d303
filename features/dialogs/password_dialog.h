// The password dialog: setting, changing or clearing a password question of the setup forms (the
// engine's own passwords and the drive passwords) with three masked fields, "Enter Current
// Password" (shown only when the question has a password), "Create New Password" and "Confirm New
// Password". Its Ok checks what was typed and stores the new password in the working cache (or on
// the drive), or asks through the confirm box. Every typed text has a buffer of its own, wiped on
// every way out of the dialog.
#pragma once

#include <cstdint>

#include "pages/tree/page_item.h"

namespace vorn::features {

// What Ok's check found.
enum class PasswordCheck : uint8_t {
  Stored = 1,
  ClearAsked = 2,  // the right current password and nothing new: clear it?
  Invalid = 3,     // lengths out of range, new and confirm differ, or a current one missing
  WrongCurrent = 4,
  Refused = 5,         // the drive or the question's driver would not take it
  OutOfResources = 6,  // nothing was stored
};

// Opens the dialog for the password question of the descriptor (the page event callback calls it).
void PasswordDialogOpen(pages::ItemDescriptor& question);
// A printable key or Backspace on one of the fields.
void PasswordDialogEditKey(pages::ItemDescriptor& field, const pages::PageEvent& event);
// Ok's check and store, without the boxes that follow (the buttons use it).
PasswordCheck PasswordDialogCheck();
// The confirm box's continuations: the user confirmed clearing the password; or back to the
// dialog, bound to the same question, with nothing typed.
void PasswordDialogClearConfirmed();
void PasswordDialogRetry();
// The dialog's tree while it is open (tests and the front end's teardown).
pages::PageItem* PasswordDialogTree();
void PasswordDialogRelease();

}  // namespace vorn::features
