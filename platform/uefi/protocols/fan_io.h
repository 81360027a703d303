// The board's fan I/O protocol: register access to the fan controller, in banks.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kFanIoProtocolGuid = {
    0x6903637D, 0xEDB3, 0x4B98, {0xA0, 0xC3, 0xD4, 0xAC, 0x7E, 0x87, 0x8B, 0xC3}};

struct FanIoProtocol {
  void* reserved[4];  // members the setup driver does not use
  Status EFIAPI (*ReadRegister)(uint8_t bank, uint8_t reg, uint8_t* value);
  Status EFIAPI (*WriteRegister)(uint8_t bank, uint8_t reg, uint8_t value);
};
static_assert(sizeof(FanIoProtocol) == 6 * sizeof(void*));

}  // namespace efi
