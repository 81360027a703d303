// One USB device interface as the firmware's USB bus driver publishes it: its descriptors and its
// transfers. The board drives the emulator's tablet through it; the boot manager finds a USB
// drive that a short-form boot option names by it.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kUsbIoProtocolGuid = {
    0x2B2F68D6, 0x0CD2, 0x44CF, {0x8E, 0x8B, 0xBB, 0xA2, 0x0B, 0x1B, 0x5B, 0x75}};

#pragma pack(push, 1)
struct UsbDeviceDescriptor {
  uint8_t length;
  uint8_t descriptorType;
  uint16_t bcdUsb;
  uint8_t deviceClass;
  uint8_t deviceSubClass;
  uint8_t deviceProtocol;
  uint8_t maxPacketSize0;
  uint16_t idVendor;
  uint16_t idProduct;
  uint16_t bcdDevice;
  uint8_t manufacturerString;
  uint8_t productString;
  uint8_t serialNumberString;
  uint8_t numConfigurations;
};
static_assert(sizeof(UsbDeviceDescriptor) == 18);
static_assert(offsetof(UsbDeviceDescriptor, idVendor) == 8);

struct UsbInterfaceDescriptor {
  uint8_t length;
  uint8_t descriptorType;
  uint8_t interfaceNumber;
  uint8_t alternateSetting;
  uint8_t numEndpoints;
  uint8_t interfaceClass;
  uint8_t interfaceSubClass;
  uint8_t interfaceProtocol;
  uint8_t interfaceString;
};
static_assert(sizeof(UsbInterfaceDescriptor) == 9);

struct UsbEndpointDescriptor {
  uint8_t length;
  uint8_t descriptorType;
  uint8_t endpointAddress;  // bit 7: device to host
  uint8_t attributes;       // bits 0-1: transfer type
  uint16_t maxPacketSize;
  uint8_t interval;
};
static_assert(sizeof(UsbEndpointDescriptor) == 7);
#pragma pack(pop)

namespace usb {
inline constexpr uint8_t kClassHid = 0x03;
inline constexpr uint8_t kEndpointIn = 0x80;
inline constexpr uint8_t kTransferTypeMask = 0x03;
inline constexpr uint8_t kTransferInterrupt = 0x03;
}  // namespace usb

// Called by the bus driver with each completed interrupt transfer, in a notification.
using AsyncUsbTransferCallback = Status EFIAPI (*)(void* data, uintptr_t length, void* context, uint32_t result);

struct UsbIoProtocol {
  void* UsbControlTransfer;
  void* UsbBulkTransfer;
  // With isNewTransfer FALSE the endpoint's running transfer is cancelled.
  Status EFIAPI (*UsbAsyncInterruptTransfer)(UsbIoProtocol* self, uint8_t endpoint, Boolean isNewTransfer,
                                             uintptr_t pollingIntervalMs, uintptr_t length,
                                             AsyncUsbTransferCallback callback, void* context);
  void* UsbSyncInterruptTransfer;
  void* UsbIsochronousTransfer;
  void* UsbAsyncIsochronousTransfer;
  Status EFIAPI (*UsbGetDeviceDescriptor)(UsbIoProtocol* self, UsbDeviceDescriptor* descriptor);
  void* UsbGetConfigDescriptor;
  Status EFIAPI (*UsbGetInterfaceDescriptor)(UsbIoProtocol* self, UsbInterfaceDescriptor* descriptor);
  Status EFIAPI (*UsbGetEndpointDescriptor)(UsbIoProtocol* self, uint8_t index, UsbEndpointDescriptor* descriptor);
  // The string is pool memory the caller frees.
  Status EFIAPI (*UsbGetStringDescriptor)(UsbIoProtocol* self, uint16_t langId, uint8_t stringId, Char16** string);
  // The table belongs to the bus driver; its size is in bytes.
  Status EFIAPI (*UsbGetSupportedLanguages)(UsbIoProtocol* self, uint16_t** langIdTable, uint16_t* tableSize);
  void* UsbPortReset;
};
static_assert(offsetof(UsbIoProtocol, UsbAsyncInterruptTransfer) == 16);
static_assert(offsetof(UsbIoProtocol, UsbGetDeviceDescriptor) == 48);
static_assert(offsetof(UsbIoProtocol, UsbGetEndpointDescriptor) == 72);
static_assert(sizeof(UsbIoProtocol) == 13 * 8);

}  // namespace efi
