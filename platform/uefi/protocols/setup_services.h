// The setup services the graphical setup installs on the engine's image handle while setup runs.
// The engine's own save fix-ups call only FindVariable; the other members keep their places.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kSetupServicesProtocolGuid = {
    0x451175CF, 0x377B, 0x4BBC, {0xB0, 0xC3, 0xF5, 0x92, 0xC4, 0x92, 0x08, 0x71}};

struct SetupServicesProtocol {
  void* members0To3[4];
  // The working-cache value of the named variable, edited in place by the caller; EFI_NOT_FOUND
  // when setup has no such variable.
  Status EFIAPI (*FindVariable)(const Char16* name, const Guid* vendor, void** buffer, uintptr_t* size);
};
static_assert(offsetof(SetupServicesProtocol, FindVariable) == 32);

}  // namespace efi
