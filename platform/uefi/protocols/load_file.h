// A device that hands over one file of its own choosing (a network boot server, a ROM).
#pragma once

#include "platform/uefi/base.h"
#include "platform/uefi/protocols/device_path.h"

namespace efi {

inline constexpr Guid kLoadFileProtocolGuid = {
    0x56EC3091, 0x954C, 0x11D2, {0x8E, 0x3F, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};

struct LoadFileProtocol {
  // With no buffer, or one that is too small, answers EFI_BUFFER_TOO_SMALL and the size needed.
  Status EFIAPI (*LoadFile)(LoadFileProtocol* self, const DevicePathProtocol* filePath, Boolean bootPolicy,
                            uintptr_t* bufferSize, void* buffer);
};

}  // namespace efi
