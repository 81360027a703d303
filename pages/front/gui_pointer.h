// The pointer device while the front end runs: located at bring-up, hidden while a boot started
// from setup owns the screen, shown again when it returns, stopped at the end.
#pragma once

#include "platform/uefi/protocols/pointer_device.h"
#include "toolkit/input/pointer_device.h"

namespace vorn::pages {

// Supplied by the pointer overlay glue: true when the position belongs to the overlay.
using PointerHitTest = bool (*)(uint32_t x, uint32_t y);
void GuiPointerSetHitTest(PointerHitTest test);

// The front end's pointer: the board's device, except over the pointer overlay, which then reads
// the pointer itself; there the position is reported with no button, so nothing under the overlay
// is pressed.
class GuiPointerSource final : public toolkit::PointerSource {
 public:
  explicit GuiPointerSource(efi::PointerDeviceProtocol* device) : device_(device) {}
  efi::Status Read(toolkit::PointerState& state) override;
  void Refresh() override { device_.Refresh(); }

 private:
  toolkit::GuiPointerDevice device_;
};

void GuiPointerSet(efi::PointerDeviceProtocol* device);
efi::PointerDeviceProtocol* GuiPointerDevice();
void GuiPointerHide();
void GuiPointerShow();

}  // namespace vorn::pages
