#include "board/usb_tablet.h"

#include "board/board_settings.h"
#include "board/tablet_report.h"
#include "platform/services/firmware.h"

namespace vorn::board {
namespace {

// A HID interface that offers no boot protocol: the tablet, not the emulator's keyboard or mouse.
constexpr uint8_t kHidSubClassNone = 0;
constexpr uint16_t kTabletReportSize = 6;
constexpr uint16_t kLargestReport = 64;
constexpr uint32_t kTransferOk = 0;

}  // namespace

Result<efi::UsbEndpointDescriptor> UsbTablet::TabletEndpoint(efi::UsbIoProtocol& usb) {
  efi::UsbDeviceDescriptor device{};
  efi::UsbInterfaceDescriptor interface {};
  TRY_STATUS(usb.UsbGetDeviceDescriptor(&usb, &device));
  TRY_STATUS(usb.UsbGetInterfaceDescriptor(&usb, &interface));
  if (device.idVendor != kTabletVendorId || interface.interfaceClass != efi::usb::kClassHid ||
      interface.interfaceSubClass != kHidSubClassNone)
    return Fail(status::kNotFound);
  for (uint8_t i = 0; i < interface.numEndpoints; ++i) {
    efi::UsbEndpointDescriptor endpoint{};
    if (efi::IsError(usb.UsbGetEndpointDescriptor(&usb, i, &endpoint))) continue;
    const bool interruptIn = (endpoint.endpointAddress & efi::usb::kEndpointIn) != 0 &&
                             (endpoint.attributes & efi::usb::kTransferTypeMask) == efi::usb::kTransferInterrupt;
    if (interruptIn && endpoint.maxPacketSize >= kTabletReportSize && endpoint.maxPacketSize <= kLargestReport)
      return endpoint;
  }
  return Fail(status::kNotFound);
}

Result<void> UsbTablet::Open(efi::Handle agent) {
  Close();
  auto handles = TRY(fw::LocateHandles(efi::kUsbIoProtocolGuid));
  for (efi::Handle handle : handles) {
    void* interface = nullptr;
    if (efi::IsError(fw::Boot().OpenProtocol(handle, &efi::kUsbIoProtocolGuid, &interface, agent, handle,
                                             efi::open_protocol::kByDriver)))
      continue;  // another driver holds it
    auto endpoint = TabletEndpoint(*static_cast<efi::UsbIoProtocol*>(interface));
    if (!endpoint) {
      fw::Boot().CloseProtocol(handle, &efi::kUsbIoProtocolGuid, agent, handle);
      continue;
    }
    agent_ = agent;
    handle_ = handle;
    usb_ = static_cast<efi::UsbIoProtocol*>(interface);
    endpoint_ = *endpoint;
    return Ok();
  }
  return Fail(status::kNotFound);
}

Result<void> UsbTablet::Start(PointerTracker& tracker) {
  if (usb_ == nullptr) return Fail(status::kNotReady);
  Stop();
  tracker_ = &tracker;
  const efi::Status started = usb_->UsbAsyncInterruptTransfer(usb_, endpoint_.endpointAddress, true, kTabletPollingMs,
                                                              endpoint_.maxPacketSize, OnTransfer, this);
  if (efi::IsError(started)) tracker_ = nullptr;
  return Check(started);
}

void UsbTablet::Stop() {
  if (usb_ == nullptr || tracker_ == nullptr) return;
  usb_->UsbAsyncInterruptTransfer(usb_, endpoint_.endpointAddress, false, 0, 0, nullptr, nullptr);
  tracker_ = nullptr;
}

void UsbTablet::Close() {
  if (usb_ == nullptr) return;
  Stop();
  fw::Boot().CloseProtocol(handle_, &efi::kUsbIoProtocolGuid, agent_, handle_);
  usb_ = nullptr;
  handle_ = nullptr;
  agent_ = nullptr;
}

efi::Status EFIAPI UsbTablet::OnTransfer(void* data, uintptr_t length, void* context, uint32_t result) {
  auto& tablet = *static_cast<UsbTablet*>(context);
  if (result != kTransferOk || data == nullptr || tablet.tracker_ == nullptr) return status::kSuccess;
  if (auto report = ParseTabletReport(AsBytes(data, length))) tablet.tracker_->Report(*report);
  return status::kSuccess;
}

}  // namespace vorn::board
