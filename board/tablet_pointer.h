// The board's pointer device: the setup driver's pointer protocol over the emulator's USB tablet,
// in screen pixels. It lives on the tablet's handle for as long as the object does. Reading the
// position (or Refresh) takes in what the tablet reported since; a button code read after it
// belongs to the same moment.
#pragma once

#include "board/pointer_tracker.h"
#include "board/usb_tablet.h"
#include "platform/base/result.h"
#include "platform/uefi/protocols/pointer_device.h"

namespace vorn::board {

class TabletPointerDevice {
 public:
  TabletPointerDevice();
  ~TabletPointerDevice() { Uninstall(); }
  TabletPointerDevice(const TabletPointerDevice&) = delete;
  TabletPointerDevice& operator=(const TabletPointerDevice&) = delete;

  // Claims the tablet for `agent` (the board's image), starts it and installs the protocol;
  // EFI_NOT_FOUND without a tablet.
  Result<void> Install(efi::Handle agent);
  void Uninstall();

  efi::PointerDeviceProtocol* Protocol() { return &face_.protocol; }

 private:
  struct Face {
    efi::PointerDeviceProtocol protocol;
    TabletPointerDevice* owner;
  };

  static TabletPointerDevice& Of(efi::PointerDeviceProtocol* self);
  static efi::Status EFIAPI Reset(efi::PointerDeviceProtocol* self);
  static efi::Status EFIAPI SetScreenRange(efi::PointerDeviceProtocol* self, uint32_t left, uint32_t top,
                                           uint32_t right, uint32_t bottom);
  static efi::Status EFIAPI GetPosition(efi::PointerDeviceProtocol* self, uint32_t* x, uint32_t* y, uint32_t* z);
  static efi::Status EFIAPI GetButtonState(efi::PointerDeviceProtocol* self, uint32_t* buttonCode);
  static efi::Status EFIAPI SetCursorMode(efi::PointerDeviceProtocol* self, uint32_t mode);
  static efi::Status EFIAPI SetReporting(efi::PointerDeviceProtocol* self, uint32_t reports);
  static efi::Status EFIAPI Stop(efi::PointerDeviceProtocol* self);
  static efi::Status EFIAPI Restart(efi::PointerDeviceProtocol* self);
  static efi::Status EFIAPI Unsupported(efi::PointerDeviceProtocol* self);
  static efi::Status EFIAPI Refresh(efi::PointerDeviceProtocol* self);
  void TakeInReports();

  Face face_;
  UsbTablet tablet_;
  PointerTracker tracker_;
  bool installed_ = false;
};

}  // namespace vorn::board
