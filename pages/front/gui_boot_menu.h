// The boot-device menu inside the graphical front end: when the boot flow asked for it (F8 at
// POST), the boot-now entries and "Enter Setup" are offered in the dialogs' popup list before any
// setup page, and the chosen device boots; setup follows when it was chosen or the boot failed.
#pragma once

#include "pages/tree/page_item.h"
#include "platform/uefi/base.h"

namespace vorn::pages {

// The whole menu: the list prepared, the popup shown over the blank page, the choice booted with
// the pointer hidden, and the screen given back as it was.
void GuiBootMenuRun(PageItem* blankPage);

// The popup itself; leaves its choice in the engine's boot menu selection and returns the popup's
// status. Disabled and unnamed entries are not offered but keep their places, so the index chosen
// is the entry's number.
efi::Status GuiBootDevicePopup(PageItem* blankPage);

}  // namespace vorn::pages
