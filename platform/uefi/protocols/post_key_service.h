// The POST key service the engine installs for the platform's other drivers: a poll of the POST
// hot keys, the end of the periodic key poll, and the freeze of every drive's security state.
// Its members take no interface pointer.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kPostKeyServiceProtocolGuid = {
    0x42544F90, 0xB0C2, 0x42F2, {0x88, 0x4D, 0x27, 0x69, 0xAE, 0x65, 0x99, 0xC5}};

struct PostKeyServiceProtocol {
  // Polls the keys: EFI_SUCCESS when a key asked for setup or a boot flow (written to the two
  // out-pointers), else EFI_NOT_READY.
  Status EFIAPI (*KeyPoll)(uint8_t* enterSetup, uint32_t* bootFlow);
  Status EFIAPI (*KeyPollStop)();
  Status EFIAPI (*DrivesFreeze)();
};

}  // namespace efi
