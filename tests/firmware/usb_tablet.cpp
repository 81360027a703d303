/*
 * Plays a USB tablet for a host driver. Test calls such as MoveTo and Press change the pointer
 * state and queue a six-byte report of all of it. A timer on the event queue then hands queued
 * reports, one per tick, to the callback registered through the USB I/O protocol. The constructor
 * installs that protocol with a device path on a new handle and creates the timer, which runs only
 * while a transfer is started. Reports queued before that wait in the queue.
 */
#include "tests/firmware/usb_tablet.h"

#include <algorithm>

#include "platform/uefi/protocols/device_path.h"
#include "tests/firmware/event_queue.h"
#include "tests/firmware/fault.h"
#include "tests/firmware/protocol_database.h"

namespace vorn::testfw {
namespace {

constexpr uint8_t kDeviceDescriptorType = 1;
constexpr uint8_t kInterfaceDescriptorType = 4;
constexpr uint8_t kEndpointDescriptorType = 5;
constexpr uint16_t kUsb2 = 0x0200;
constexpr uint16_t kProductId = 0x0001;
constexpr uint16_t kMaxPacket = 8;
constexpr uint8_t kEndpointInterval = 10;
constexpr uint8_t kXhciDevice = 0x1D;
constexpr uint8_t kTabletPort = 2;

}  // namespace

UsbTablet::UsbTablet(ProtocolDatabase& protocols, EventQueue& events, uint32_t screenWidth, uint32_t screenHeight)
    : protocols_(protocols), events_(events), screenWidth_(screenWidth), screenHeight_(screenHeight) {
  face_.owner = this;
  face_.protocol.UsbAsyncInterruptTransfer = AsyncInterruptTransfer;
  face_.protocol.UsbGetDeviceDescriptor = GetDeviceDescriptor;
  face_.protocol.UsbGetInterfaceDescriptor = GetInterfaceDescriptor;
  face_.protocol.UsbGetEndpointDescriptor = GetEndpointDescriptor;
  // Built before the install, which hands out a pointer to these bytes; the vector must not be
  // resized afterwards.
  path_ = Path({PciNode(kXhciDevice, 0), UsbNode(kTabletPort, 0)});
  protocols_.InstallMultiple(
      &handle_, {{&efi::kUsbIoProtocolGuid, &face_.protocol}, {&efi::kDevicePathProtocolGuid, path_.data()}});
  // Created without a due time; AsyncInterruptTransfer arms and cancels it.
  events_.Create(efi::event_type::kTimer | efi::event_type::kNotifySignal, efi::tpl::kNotify, Poll, this, nullptr,
                 &pollTimer_);
  events_.MarkInternal(pollTimer_);
}

UsbTablet::~UsbTablet() = default;

// Clearing the pointer makes a second call do nothing. The destructor does not close the timer.
void UsbTablet::ReleaseEvents() {
  if (pollTimer_ != nullptr) events_.Close(pollTimer_);
  pollTimer_ = nullptr;
}

// Depends on the protocol being the first member of Face.
UsbTablet& UsbTablet::Of(efi::UsbIoProtocol* self) { return *reinterpret_cast<Face*>(self)->owner; }

// Scales a pixel so that 0 gives 0 and the last pixel gives kAxisMax, rounding to the nearest
// step. With a size of 3, pixel 1 gives (kAxisMax + 1) / 2.
uint16_t UsbTablet::Axis(uint32_t pixel, uint32_t size) const {
  if (pixel >= size) Halt("UsbTablet: a pixel off the screen");
  // A single pixel has no span, and the division below would be by zero.
  if (size < 2) return 0;
  return uint16_t((uint64_t(pixel) * kAxisMax + (size - 1) / 2) / (size - 1));
}

// Both axes change before the one report is queued, so the host sees no half-finished move.
void UsbTablet::MoveTo(uint32_t x, uint32_t y) {
  x_ = Axis(x, screenWidth_);
  y_ = Axis(y, screenHeight_);
  QueueState(0);
}

// Other held buttons stay down. A report is queued even when this button was already pressed.
void UsbTablet::Press(Button button) {
  buttons_ |= button;
  QueueState(0);
}

void UsbTablet::Release(Button button) {
  buttons_ &= uint8_t(~button);
  QueueState(0);
}

void UsbTablet::Turn(int clicks) {
  // One report per click, each with a wheel step of 1 or -1: Turn(-3) queues three reports of -1,
  // and Turn(0) none.
  for (int i = 0; i < std::abs(clicks); ++i) QueueState(clicks > 0 ? 1 : -1);
}

void UsbTablet::Click(uint32_t x, uint32_t y, Button button) {
  MoveTo(x, y);
  Press(button);
  Release(button);
}

// Queues steps + 3 reports: the move to the start, the press, each step and the release.
void UsbTablet::Drag(uint32_t fromX, uint32_t fromY, uint32_t toX, uint32_t toY, int steps) {
  MoveTo(fromX, fromY);
  Press(kLeft);
  for (int step = 1; step <= steps; ++step) {
    const auto along = [&](uint32_t from, uint32_t to) {
      // Signed 64-bit arithmetic lets the path run left or up. From 100 to 200 in 4 steps it gives
      // 125, 150, 175 and 200, so the last step lands exactly on the target.
      return uint32_t(int64_t(from) + (int64_t(to) - from) * step / steps);
    };
    MoveTo(along(fromX, toX), along(fromY, toY));
  }
  Release(kLeft);
}

// Queues the bytes as given, whatever their length, and leaves the buttons and position alone.
void UsbTablet::QueueRaw(std::vector<uint8_t> report) { queue_.push_back(std::move(report)); }

void UsbTablet::QueueState(int8_t wheel) {
  // Each axis goes low byte first: 0x1234 is sent as 0x34, 0x12. A wheel step of -1 becomes 0xFF.
  queue_.push_back({buttons_, uint8_t(x_), uint8_t(x_ >> 8), uint8_t(y_), uint8_t(y_ >> 8), uint8_t(wheel)});
}

efi::Status EFIAPI UsbTablet::AsyncInterruptTransfer(efi::UsbIoProtocol* self, uint8_t endpoint, efi::Boolean start,
                                                     uintptr_t intervalMs, uintptr_t length,
                                                     efi::AsyncUsbTransferCallback callback, void* context) {
  auto& tablet = Of(self);
  if (endpoint != kEndpoint) return efi::status::kInvalidParameter;
  // Stopping works without a running transfer too. Waiting reports stay queued for the next start.
  if (!start) {
    tablet.callback_ = nullptr;
    tablet.context_ = nullptr;
    return tablet.events_.SetTimer(tablet.pollTimer_, efi::TimerDelay::Cancel, 0);
  }
  if (callback == nullptr || length == 0 || intervalMs == 0) return efi::status::kInvalidParameter;
  if (tablet.callback_ != nullptr) return efi::status::kInvalidParameter;  // one transfer per endpoint
  tablet.callback_ = callback;
  tablet.context_ = context;
  tablet.length_ = length;
  // Milliseconds become units of 100 ns: 10 ms is 100,000.
  return tablet.events_.SetTimer(tablet.pollTimer_, efi::TimerDelay::Periodic, intervalMs * 10'000);
}

// One report per interval, as the device answers each poll; none waiting is a NAK, no callback.
void EFIAPI UsbTablet::Poll(efi::Event, void* context) {
  auto& tablet = *static_cast<UsbTablet*>(context);
  if (tablet.callback_ == nullptr || tablet.queue_.empty()) return;
  // Moved to a member and taken off the queue before the call, so the callback can queue more
  // reports while its bytes stay in place.
  tablet.delivering_ = std::move(tablet.queue_.front());
  tablet.queue_.pop_front();
  // A report longer than the requested length is cut and the rest is lost; a shorter one arrives
  // at its own size.
  const uintptr_t length = std::min<uintptr_t>(tablet.delivering_.size(), tablet.length_);
  // The final 0 is the transfer status, meaning no error.
  tablet.callback_(tablet.delivering_.data(), length, tablet.context_, 0);
}

efi::Status EFIAPI UsbTablet::GetDeviceDescriptor(efi::UsbIoProtocol*, efi::UsbDeviceDescriptor* descriptor) {
  if (descriptor == nullptr) return efi::status::kInvalidParameter;
  *descriptor = {};
  descriptor->length = sizeof *descriptor;
  descriptor->descriptorType = kDeviceDescriptorType;
  descriptor->bcdUsb = kUsb2;
  descriptor->maxPacketSize0 = kMaxPacket;
  // The class fields stay zero, which in USB leaves the class to the interface descriptor.
  descriptor->idVendor = kVendorId;
  descriptor->idProduct = kProductId;
  descriptor->numConfigurations = 1;
  return efi::status::kSuccess;
}

efi::Status EFIAPI UsbTablet::GetInterfaceDescriptor(efi::UsbIoProtocol*, efi::UsbInterfaceDescriptor* descriptor) {
  if (descriptor == nullptr) return efi::status::kInvalidParameter;
  *descriptor = {};
  descriptor->length = sizeof *descriptor;
  descriptor->descriptorType = kInterfaceDescriptorType;
  descriptor->numEndpoints = 1;
  // Subclass and protocol stay zero, so the interface is HID without the boot protocol.
  descriptor->interfaceClass = efi::usb::kClassHid;
  return efi::status::kSuccess;
}

efi::Status EFIAPI UsbTablet::GetEndpointDescriptor(efi::UsbIoProtocol*, uint8_t index,
                                                    efi::UsbEndpointDescriptor* descriptor) {
  if (descriptor == nullptr) return efi::status::kInvalidParameter;
  // Only index 0 exists, in step with the single endpoint that the interface descriptor declares.
  if (index != 0) return efi::status::kNotFound;
  *descriptor = {};
  descriptor->length = sizeof *descriptor;
  descriptor->descriptorType = kEndpointDescriptorType;
  // The same address that AsyncInterruptTransfer accepts; a driver takes it from here.
  descriptor->endpointAddress = kEndpoint;
  descriptor->attributes = efi::usb::kTransferInterrupt;
  // Eight bytes hold a six-byte state report in one packet.
  descriptor->maxPacketSize = kMaxPacket;
  descriptor->interval = kEndpointInterval;
  return efi::status::kSuccess;
}

}  // namespace vorn::testfw
