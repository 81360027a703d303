// The popup list: a titled list from which the user picks one entry. It is other drivers' selection
// menu while the front end runs (the boot-device menu among them), and the engine's choice popup
// for a one-of question. Only activating an entry chooses it; Ok, Cancel and Escape choose nothing.
#pragma once

#include <cstdint>

#include "pages/tree/page_item.h"
#include "platform/uefi/protocols/post_records.h"

namespace vorn::features {

// Shows the offered items (those neither hidden nor marked by token 1, in order; the others
// listed after them) and waits. EFI_SUCCESS with *selection the chosen item's index in `items`;
// EFI_UNSUPPORTED when nothing was chosen (or nothing could be offered: an error box then stays
// on screen until its button is pressed); EFI_INVALID_PARAMETER without items or selection.
efi::Status ShowPopupList(efi::HiiHandle handle, efi::StringId title, efi::StringId help, efi::PostMenuItem* items,
                          uint16_t count, uint16_t* selection);
// The same with the POST services' signature.
efi::Status EFIAPI GuiPostShowMenu(efi::HiiHandle handle, efi::StringId title, efi::StringId help,
                                   efi::PostMenuItem* items, uint16_t count, uint16_t* selection);

// (Re)builds the popup list's tree; false when it could not be built.
bool BuildPopupListTree();
// Binds the list to a one-of question's descriptor: the list then shows the question's options
// and reports through the page event callback.
void PopupListSetControl(pages::ItemDescriptor& question);
// The front end's links: rebuild and bind for a question; Ok's dismissal; whether it is shown.
void PopupListPrepare(pages::ItemDescriptor& question);
void PopupListDismiss();
bool PopupListShown();

pages::PageItem* PopupListTree();
void PopupListRelease();

}  // namespace vorn::features
