// The board's register protocol: memory-mapped reads and writes that the board answers itself,
// for a board that simulates some of its registers. An address it does not answer is refused with
// EFI_UNSUPPORTED and reaches the processor as usual.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kBoardRegistersProtocolGuid = {
    0x3C1E8F52, 0x7A4D, 0x4E0B, {0x9B, 0x61, 0x25, 0xD7, 0x0C, 0xA8, 0x4F, 0x93}};

// Access widths in bytes.
enum class RegisterWidth : uint32_t { Byte = 1, Dword = 4 };

struct BoardRegistersProtocol {
  Status EFIAPI (*Read)(BoardRegistersProtocol* self, uint64_t address, RegisterWidth width, uint32_t* value);
  Status EFIAPI (*Write)(BoardRegistersProtocol* self, uint64_t address, RegisterWidth width, uint32_t value);
};
static_assert(sizeof(BoardRegistersProtocol) == 2 * sizeof(void*));
static_assert(sizeof(RegisterWidth) == 4);

}  // namespace efi
