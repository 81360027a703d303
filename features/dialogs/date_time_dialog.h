// The "System Date & Time setting" dialog of the top bars' clock button: six fields that follow
// the real-time clock until the user starts editing one, "Save" (the edited time to the clock)
// and "Cancel". Also the boot-menu key (F8) of the dashboard.
#pragma once

#include "pages/tree/page_item.h"

namespace vorn::features {

// The clock button's handler: reads the clock and shows the dialog.
void DateTimeDialogOpen();
// Once a second while the dialog is shown: the fields follow the clock until an edit begins.
void DateTimeDialogTick();
// Save: writes the edited time with SetTime; when the clock refuses it the dialog stays open.
void DateTimeDialogSave();
void DateTimeDialogCancel();
bool DateTimeLive();

pages::PageItem* DateTimeTree();
void DateTimeRelease();

// F8: the boot menu from the dashboard, when the board allows it.
void BootMenuKey();
// The boot menu the key opens (the board screens fill it in).
void SetBootMenuOpener(void (*open)(uint32_t argument));

}  // namespace vorn::features
