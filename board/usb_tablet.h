// The emulator's USB tablet, driven through the USB bus driver's interface to it (the host
// firmware has no driver of its own for it). The board claims the device, keeps an interrupt
// transfer running and hands each report to a PointerTracker in the bus driver's notification.
#pragma once

#include <cstdint>

#include "board/pointer_tracker.h"
#include "platform/base/result.h"
#include "platform/uefi/protocols/usb_io.h"

namespace vorn::board {

class UsbTablet {
 public:
  UsbTablet() = default;
  ~UsbTablet() { Close(); }
  UsbTablet(const UsbTablet&) = delete;
  UsbTablet& operator=(const UsbTablet&) = delete;

  // Finds the first tablet that no driver holds and claims it for `agent` (the board's image);
  // EFI_NOT_FOUND when there is none.
  Result<void> Open(efi::Handle agent);
  // Reports go to the tracker from now on, until Stop.
  Result<void> Start(PointerTracker& tracker);
  void Stop();
  // Stops and gives the device back.
  void Close();

  bool IsOpen() const { return usb_ != nullptr; }
  efi::Handle Handle() const { return handle_; }

 private:
  static efi::Status EFIAPI OnTransfer(void* data, uintptr_t length, void* context, uint32_t result);
  // The interrupt-in endpoint of a tablet's interface; none for any other device.
  static Result<efi::UsbEndpointDescriptor> TabletEndpoint(efi::UsbIoProtocol& usb);

  efi::Handle agent_ = nullptr;
  efi::Handle handle_ = nullptr;
  efi::UsbIoProtocol* usb_ = nullptr;
  efi::UsbEndpointDescriptor endpoint_{};
  PointerTracker* tracker_ = nullptr;
};

}  // namespace vorn::board
