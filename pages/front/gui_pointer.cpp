#include "pages/front/gui_pointer.h"

namespace vorn::pages {
namespace {

efi::PointerDeviceProtocol*& Device() {
  static efi::PointerDeviceProtocol* device = nullptr;
  return device;
}

PointerHitTest& HitTest() {
  static PointerHitTest test = nullptr;
  return test;
}

constexpr uint32_t kAllReports = efi::pointer_reports::kPosition | efi::pointer_reports::kButtons;

}  // namespace

void GuiPointerSet(efi::PointerDeviceProtocol* device) { Device() = device; }
void GuiPointerSetHitTest(PointerHitTest test) { HitTest() = test; }

efi::Status GuiPointerSource::Read(toolkit::PointerState& state) {
  toolkit::GuiPointerDevice::Sample sample;
  if (const efi::Status status = device_.Poll(sample); efi::IsError(status)) return status;
  if (HitTest() == nullptr || !HitTest()(sample.x, sample.y)) return device_.Report(sample, state);
  // Over the overlay nothing is held: a button that stays down once the overlay is gone counts as
  // a new press.
  const toolkit::GuiPointerDevice::Sample released{.x = sample.x, .y = sample.y};
  device_.Remember(released);
  state = toolkit::GuiPointerDevice::StateOf(released);
  return efi::status::kSuccess;
}
efi::PointerDeviceProtocol* GuiPointerDevice() { return Device(); }

void GuiPointerHide() {
  efi::PointerDeviceProtocol* device = Device();
  if (device == nullptr) return;
  device->SetCursorMode(device, efi::pointer_cursor::kHidden);
  device->SetReporting(device, 0);
}

void GuiPointerShow() {
  efi::PointerDeviceProtocol* device = Device();
  if (device == nullptr) return;
  device->SetReporting(device, kAllReports);
  device->Restart(device);
  device->SetCursorMode(device, efi::pointer_cursor::kShown);
}

}  // namespace vorn::pages
