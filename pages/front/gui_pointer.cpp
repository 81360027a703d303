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
  const efi::Status status = device_.Read(state);
  if (status != efi::status::kSuccess || HitTest() == nullptr) return status;
  if (state.x >= 0 && state.y >= 0 && HitTest()(uint32_t(state.x), uint32_t(state.y))) {
    state = toolkit::PointerState{.x = state.x, .y = state.y};
  }
  return status;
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
