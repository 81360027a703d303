// The graphical front end's run: it takes the screen in a 1024-wide graphics mode, the pointer and
// the engine's popups, prepares the engine's data once a boot, shows the first page and runs the
// toolkit's main loop until an exit action quits it; then it gives everything back, and resets the
// system when settings changed that need it.
#pragma once

#include "platform/uefi/protocols/graphics_output.h"

namespace vorn::pages {

// The engine's form display: the whole graphical setup run. EFI_NOT_FOUND without Graphics Output
// or a pointer device; does not return when it resets the system.
efi::Status GuiSetupMain();

// Takes in the form sets that drivers added, removed or changed since the last pass of the main
// loop; without the Advanced mode the engine page on screen follows its forms.
void GuiApplyHiiChanges();

// Sets the first mode whose width is 1024 (only the width is compared); a mode number the
// interface refuses ends the search with no change.
void SetGuiVideoMode(efi::GraphicsOutputProtocol& gop);
// The same on the located Graphics Output, for the engine's setup entry.
void SetGuiVideoModeLocated();

// The setup's first Advanced page: the form of the boot flow's start page, else form 10004.
uint16_t AdvStartFormId();

}  // namespace vorn::pages
