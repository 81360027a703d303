#include "pages/front/gui_pointer.h"

namespace vorn::pages {
namespace {

efi::PointerDeviceProtocol*& Device() {
  static efi::PointerDeviceProtocol* device = nullptr;
  return device;
}

constexpr uint32_t kAllReports = efi::pointer_reports::kPosition | efi::pointer_reports::kButtons;

}  // namespace

void GuiPointerSet(efi::PointerDeviceProtocol* device) { Device() = device; }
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
