// Booting: a boot option of the table, a bare device path, a firmware-volume file named by its
// GUID, or a file tried on every volume. All of them end in BootDevicePath, which runs the boot
// protocol around the image: the ready-to-boot signal, the status codes, the boot hooks, the
// before- and after-boot signals, the legacy boot, the removable-media file when the path loads
// nothing, one driver-health repair and retry, and the "Secure Boot Violation" box.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/bytes.h"
#include "platform/services/device_path.h"
#include "platform/services/firmware.h"

namespace vorn::engine {

// Signals to other drivers: an EFI image is about to start; a boot returned.
inline constexpr efi::Guid kBeforeEfiBootSignalGuid = {
    0x3677770F, 0xEFB2, 0x43B2, {0xB8, 0xAE, 0xB3, 0x02, 0xE9, 0x60, 0x48, 0x82}};
inline constexpr efi::Guid kAfterBootSignalGuid = {
    0x8C12A959, 0x70BC, 0x4362, {0xB4, 0x37, 0xB8, 0x05, 0x14, 0xA1, 0x91, 0x6E}};

// Another driver's fast boot: its first member boots the system in fast-boot mode.
inline constexpr efi::Guid kFastBootProtocolGuid = {
    0x30CB7768, 0xECDE, 0x445A, {0xBA, 0xAC, 0x66, 0x54, 0x45, 0x09, 0x55, 0x22}};
struct FastBootProtocol {
  efi::Status EFIAPI (*Boot)();
};

// The EFI 1.1 shell and the EFI Shell, watched while a boot image runs.
inline constexpr efi::Guid kShellInterfaceProtocolGuid = {
    0x47C7B223, 0xC42A, 0x11D2, {0x8E, 0x57, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
inline constexpr efi::Guid kShellProtocolGuid = {
    0x6302D008, 0x7F9B, 0x4F30, {0x87, 0xAC, 0x60, 0xC9, 0xFE, 0xF5, 0xDA, 0x4E}};

// The file a removable medium boots from.
inline constexpr std::u16string_view kRemovableMediaBootFile = u"\\EFI\\BOOT\\BOOTX64.EFI";

// The boot option a Key#### chose at POST, and the shell watch of the image being started.
struct BootState {
  static constexpr uint64_t kNoKeyOption = ~uint64_t{0};
  uint64_t keyOptionBootNumber = kNoKeyOption;
  fw::EventHandle shellNotify[2];
};
BootState& EngineBootState();
// Closes what a boot left open (the engine's teardown).
void BootStateRelease();

// Boots a path with its option data; `report` enables the load and start error codes.
efi::Status BootDevicePath(const efi::DevicePathProtocol* path, Bytes optionData, bool report);

// Boots the boot option `number`: "BootCurrent" names it while it runs. `list` (may be null) is
// where the option stands in the caller's order, and `count` the entries from there on; the
// legacy priorities follow them.
efi::Status BootOptionBoot(uint16_t number, const uint16_t* list, uint16_t count);

// Boot-flow callbacks: the option a key option chose; fast boot from now on.
efi::Status KeyOptionBoot();
efi::Status FastBootFlowSet();

efi::Status BootFvFileByGuid(const efi::Guid& file);
efi::Status BootFilePathOnAnyVolume(std::u16string_view filePath);

// A hard-drive short form expanded to the full path of the partition it names; EFI_NOT_FOUND when
// no partition matches.
Result<fw::DevicePathPtr> HardDriveShortPathExpand(const efi::DevicePathProtocol* shortPath);
// The file-system handle of a USB device that a USB class or USB WWID short form names, from which
// the removable-media file loads; null when none does.
efi::Handle UsbShortPathFindFileSystem(const efi::DevicePathProtocol* shortPath);

// The "Secure Boot Violation" box, for a load refused by the security policy.
void BootSecurityMessage(efi::Status status);
void BootSecurityMessageLegacy(efi::Status status);

}  // namespace vorn::engine
