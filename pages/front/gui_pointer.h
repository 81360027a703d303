// The pointer device while the front end runs: located at bring-up, hidden while a boot started
// from setup owns the screen, shown again when it returns, stopped at the end.
#pragma once

#include "platform/uefi/protocols/pointer_device.h"

namespace vorn::pages {

void GuiPointerSet(efi::PointerDeviceProtocol* device);
efi::PointerDeviceProtocol* GuiPointerDevice();
void GuiPointerHide();
void GuiPointerShow();

}  // namespace vorn::pages
