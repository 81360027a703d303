// Device path nodes as they travel between drivers: a 4-byte header, then the node's own fields.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

struct DevicePathProtocol {
  uint8_t type;
  uint8_t subType;
  uint8_t length[2];
};
static_assert(sizeof(DevicePathProtocol) == 4);

namespace device_path {
inline constexpr uint8_t kHardware = 0x01;
inline constexpr uint8_t kAcpi = 0x02;
inline constexpr uint8_t kMessaging = 0x03;
inline constexpr uint8_t kMedia = 0x04;
inline constexpr uint8_t kBbs = 0x05;
inline constexpr uint8_t kEnd = 0x7F;
// Bit 7 of the type byte is not part of the type: paths compare the type with it masked off.
inline constexpr uint8_t kTypeMask = 0x7F;

inline constexpr uint8_t kEndEntire = 0xFF;
inline constexpr uint8_t kEndInstance = 0x01;

// Hardware sub-types.
inline constexpr uint8_t kHardwarePci = 0x01;
inline constexpr uint8_t kHardwarePcCard = 0x02;
inline constexpr uint8_t kHardwareVendor = 0x04;

// Messaging sub-types.
inline constexpr uint8_t kMessagingAtapi = 0x01;
inline constexpr uint8_t kMessagingScsi = 0x02;
inline constexpr uint8_t kMessagingUsb = 0x05;
inline constexpr uint8_t kMessagingVendor = 0x0A;
inline constexpr uint8_t kMessagingUsbClass = 0x0F;
inline constexpr uint8_t kMessagingUsbWwid = 0x10;
inline constexpr uint8_t kMessagingSata = 0x12;
inline constexpr uint8_t kMessagingNvme = 0x17;

// BBS sub-types.
inline constexpr uint8_t kBbsBbs101 = 0x01;

// Media sub-types.
inline constexpr uint8_t kMediaHardDrive = 0x01;
inline constexpr uint8_t kMediaCdRom = 0x02;
inline constexpr uint8_t kMediaVendor = 0x03;
inline constexpr uint8_t kMediaFilePath = 0x04;
inline constexpr uint8_t kMediaFirmwareFile = 0x06;
inline constexpr uint8_t kMediaFirmwareVolume = 0x07;
}  // namespace device_path

inline constexpr Guid kDevicePathProtocolGuid = {
    0x09576E91, 0x6D3F, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
inline constexpr Guid kDevicePathToTextProtocolGuid = {
    0x8B843E20, 0x8132, 0x4852, {0x90, 0xCC, 0x55, 0x1A, 0x4E, 0x4A, 0x7F, 0x1C}};

struct DevicePathToTextProtocol {
  Char16* EFIAPI (*ConvertDeviceNodeToText)(const DevicePathProtocol* node, Boolean displayOnly,
                                            Boolean allowShortcuts);
  Char16* EFIAPI (*ConvertDevicePathToText)(const DevicePathProtocol* path, Boolean displayOnly,
                                            Boolean allowShortcuts);
};

}  // namespace efi
