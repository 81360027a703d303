// A USB tablet on the in-memory machine, as the emulator presents one: a USB IO interface with a
// HID interface of no boot protocol and an interrupt-in endpoint, whose reports are
// {u8 buttons, u16 x, u16 y, i8 wheel} with both axes 0 to kAxisMax. A test moves it in screen
// pixels and presses its buttons; each change becomes one report, and a running interrupt
// transfer hands one report per polling interval to its callback at notify priority.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/uefi/protocols/usb_io.h"
#include "tests/firmware/device_paths.h"

namespace vorn::testfw {

class EventQueue;
class ProtocolDatabase;

class UsbTablet {
 public:
  static constexpr uint16_t kVendorId = 0x0627;
  static constexpr uint16_t kAxisMax = 0x7FFF;
  static constexpr uint8_t kEndpoint = 0x81;
  enum Button : uint8_t { kLeft = 0x1, kRight = 0x2, kMiddle = 0x4 };

  UsbTablet(ProtocolDatabase& protocols, EventQueue& events, uint32_t screenWidth, uint32_t screenHeight);
  ~UsbTablet();
  UsbTablet(const UsbTablet&) = delete;
  UsbTablet& operator=(const UsbTablet&) = delete;

  // ---- The test's hand ---------------------------------------------------------------------
  // To a pixel of the screen, mapped onto the axes as the emulator maps it.
  void MoveTo(uint32_t x, uint32_t y);
  void Press(Button button);
  void Release(Button button);
  // Turns of the wheel, up positive; one report each.
  void Turn(int clicks);
  // Moves, then presses and releases.
  void Click(uint32_t x, uint32_t y, Button button = kLeft);
  // Presses at `from`, moves in `steps` even steps and releases at `to`.
  void Drag(uint32_t fromX, uint32_t fromY, uint32_t toX, uint32_t toY, int steps);
  // A report of any bytes, for drivers' checks.
  void QueueRaw(std::vector<uint8_t> report);

  size_t QueuedReports() const { return queue_.size(); }
  bool TransferRunning() const { return callback_ != nullptr; }
  efi::Handle Handle() const { return handle_; }
  // Closes the machine's own event before the leak report.
  void ReleaseEvents();

 private:
  struct Face {
    efi::UsbIoProtocol protocol;
    UsbTablet* owner;
  };

  static UsbTablet& Of(efi::UsbIoProtocol* self);
  static efi::Status EFIAPI AsyncInterruptTransfer(efi::UsbIoProtocol* self, uint8_t endpoint, efi::Boolean start,
                                                   uintptr_t intervalMs, uintptr_t length,
                                                   efi::AsyncUsbTransferCallback callback, void* context);
  static efi::Status EFIAPI GetDeviceDescriptor(efi::UsbIoProtocol* self, efi::UsbDeviceDescriptor* descriptor);
  static efi::Status EFIAPI GetInterfaceDescriptor(efi::UsbIoProtocol* self, efi::UsbInterfaceDescriptor* descriptor);
  static efi::Status EFIAPI GetEndpointDescriptor(efi::UsbIoProtocol* self, uint8_t index,
                                                  efi::UsbEndpointDescriptor* descriptor);
  static void EFIAPI Poll(efi::Event event, void* context);
  void QueueState(int8_t wheel);
  uint16_t Axis(uint32_t pixel, uint32_t size) const;

  ProtocolDatabase& protocols_;
  EventQueue& events_;
  uint32_t screenWidth_;
  uint32_t screenHeight_;
  Face face_{};
  DevicePathBytes path_;
  efi::Handle handle_ = nullptr;
  efi::Event pollTimer_ = nullptr;
  efi::AsyncUsbTransferCallback callback_ = nullptr;
  void* context_ = nullptr;
  uintptr_t length_ = 0;
  std::deque<std::vector<uint8_t>> queue_;
  std::vector<uint8_t> delivering_;
  uint8_t buttons_ = 0;
  uint16_t x_ = 0;
  uint16_t y_ = 0;
};

}  // namespace vorn::testfw
