// The compatibility support module's legacy BIOS: its BBS table and the legacy boot. Only the
// members the driver calls are typed; the rest keep their places in the table.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

struct DevicePathProtocol;

inline constexpr Guid kLegacyBiosProtocolGuid = {
    0xDB9A1E3D, 0x45CB, 0x4ABB, {0x85, 0x3B, 0xE5, 0x38, 0x7F, 0xDB, 0x2E, 0x2D}};

struct LegacyBiosProtocol {
  void* int86;
  void* farCall86;
  void* checkPciRom;
  void* installPciRom;
  // Boots the BBS device path; returns only when the legacy boot failed.
  Status EFIAPI (*LegacyBoot)(LegacyBiosProtocol* self, DevicePathProtocol* bootOption, uint32_t loadOptionsSize,
                              void* loadOptions);
  void* updateKeyboardLedStatus;
  // The HDD information array, the BBS table and their counts (the tables belong to the module).
  Status EFIAPI (*GetBbsInfo)(LegacyBiosProtocol* self, uint16_t* hddCount, void** hddInfo, uint16_t* bbsCount,
                              void** bbsTable);
  void* shadowAllLegacyOproms;
  void* prepareToBootEfi;
  void* getLegacyRegion;
  void* copyLegacyRegion;
  void* bootUnconventionalDevice;
};
static_assert(offsetof(LegacyBiosProtocol, LegacyBoot) == 32);
static_assert(offsetof(LegacyBiosProtocol, GetBbsInfo) == 48);

}  // namespace efi
