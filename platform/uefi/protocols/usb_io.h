// A USB device as its bus driver offers it: transfers and the descriptors that identify it.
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
  uint8_t strManufacturer;
  uint8_t strProduct;
  uint8_t strSerialNumber;
  uint8_t numConfigurations;
};
#pragma pack(pop)
static_assert(sizeof(UsbDeviceDescriptor) == 18);
static_assert(offsetof(UsbDeviceDescriptor, strSerialNumber) == 16);

// The transfer members are not called by the driver; they keep their places in the table.
struct UsbIoProtocol {
  void* controlTransfer;
  void* bulkTransfer;
  void* asyncInterruptTransfer;
  void* syncInterruptTransfer;
  void* isochronousTransfer;
  void* asyncIsochronousTransfer;
  Status EFIAPI (*GetDeviceDescriptor)(UsbIoProtocol* self, UsbDeviceDescriptor* descriptor);
  void* getConfigDescriptor;
  void* getInterfaceDescriptor;
  void* getEndpointDescriptor;
  // The string is pool memory the caller frees.
  Status EFIAPI (*GetStringDescriptor)(UsbIoProtocol* self, uint16_t langId, uint8_t stringId, Char16** string);
  // The table belongs to the bus driver; its size is in bytes.
  Status EFIAPI (*GetSupportedLanguages)(UsbIoProtocol* self, uint16_t** langIdTable, uint16_t* tableSize);
  void* portReset;
};
static_assert(offsetof(UsbIoProtocol, GetDeviceDescriptor) == 48);
static_assert(offsetof(UsbIoProtocol, GetStringDescriptor) == 80);

}  // namespace efi
