#include "board/tablet_pointer.h"

#include "platform/services/firmware.h"

namespace vorn::board {

TabletPointerDevice::TabletPointerDevice() {
  face_.owner = this;
  auto& p = face_.protocol;
  p.Reset = Reset;
  p.SetScreenRange = SetScreenRange;
  p.GetPosition = GetPosition;
  p.GetButtonState = GetButtonState;
  p.SetCursorMode = SetCursorMode;
  p.SetReporting = SetReporting;
  p.Stop = Stop;
  p.Restart = Restart;
  for (auto& slot : p.reserved) slot = Unsupported;
  p.Refresh = Refresh;
}

Result<void> TabletPointerDevice::Install(efi::Handle agent) {
  Uninstall();
  TRY(tablet_.Open(agent));
  if (auto started = tablet_.Start(tracker_); !started) {
    tablet_.Close();
    return started;
  }
  efi::Handle handle = tablet_.Handle();
  if (auto installed = Check(fw::Boot().InstallProtocolInterface(&handle, &efi::kPointerDeviceProtocolGuid,
                                                                 efi::InterfaceType::Native, &face_.protocol));
      !installed) {
    tablet_.Close();
    return installed;
  }
  installed_ = true;
  return Ok();
}

void TabletPointerDevice::Uninstall() {
  if (installed_)
    fw::Boot().UninstallProtocolInterface(tablet_.Handle(), &efi::kPointerDeviceProtocolGuid, &face_.protocol);
  installed_ = false;
  tablet_.Close();
}

TabletPointerDevice& TabletPointerDevice::Of(efi::PointerDeviceProtocol* self) {
  return *reinterpret_cast<Face*>(self)->owner;
}

efi::Status EFIAPI TabletPointerDevice::Reset(efi::PointerDeviceProtocol* self) {
  Of(self).tracker_.Reset();
  return status::kSuccess;
}

efi::Status EFIAPI TabletPointerDevice::SetScreenRange(efi::PointerDeviceProtocol* self, uint32_t left, uint32_t top,
                                                       uint32_t right, uint32_t bottom) {
  if (right <= left || bottom <= top) return status::kInvalidParameter;
  Of(self).tracker_.SetRange(left, top, right, bottom);
  return status::kSuccess;
}

efi::Status EFIAPI TabletPointerDevice::GetPosition(efi::PointerDeviceProtocol* self, uint32_t* x, uint32_t* y,
                                                    uint32_t* z) {
  if (x == nullptr || y == nullptr) return status::kInvalidParameter;
  auto& device = Of(self);
  device.TakeInReports();
  const auto& tracker = device.tracker_;
  *x = tracker.X();
  *y = tracker.Y();
  if (z != nullptr) *z = tracker.Z();
  return status::kSuccess;
}

efi::Status EFIAPI TabletPointerDevice::GetButtonState(efi::PointerDeviceProtocol* self, uint32_t* buttonCode) {
  if (buttonCode == nullptr) return status::kInvalidParameter;
  *buttonCode = Of(self).tracker_.TakeButtonCode();
  return status::kSuccess;
}

// The setup driver draws the cursor itself: the board has none to show or hide.
efi::Status EFIAPI TabletPointerDevice::SetCursorMode(efi::PointerDeviceProtocol*, uint32_t) {
  return status::kSuccess;
}

efi::Status EFIAPI TabletPointerDevice::SetReporting(efi::PointerDeviceProtocol* self, uint32_t reports) {
  Of(self).tracker_.SetReporting(reports);
  return status::kSuccess;
}

efi::Status EFIAPI TabletPointerDevice::Stop(efi::PointerDeviceProtocol* self) {
  Of(self).tablet_.Stop();
  return status::kSuccess;
}

efi::Status EFIAPI TabletPointerDevice::Restart(efi::PointerDeviceProtocol* self) {
  auto& device = Of(self);
  return device.tablet_.Start(device.tracker_).status();
}

efi::Status EFIAPI TabletPointerDevice::Unsupported(efi::PointerDeviceProtocol*) { return status::kUnsupported; }

efi::Status EFIAPI TabletPointerDevice::Refresh(efi::PointerDeviceProtocol* self) {
  Of(self).TakeInReports();
  return status::kSuccess;
}

void TabletPointerDevice::TakeInReports() {
  // The bus driver reports in a notification: keep it out while the reports are taken in.
  fw::TplGuard quiet(efi::tpl::kNotify);
  tracker_.Refresh();
}

}  // namespace vorn::board
