// Console Control: whether the screen shows the text console or graphics.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kConsoleControlProtocolGuid = {
    0xF42F7782, 0x012E, 0x4C12, {0x99, 0x56, 0x49, 0xF9, 0x43, 0x04, 0xF7, 0x21}};

enum class ConsoleControlScreenMode : uint32_t { Text = 0, Graphics = 1 };

struct ConsoleControlProtocol {
  Status EFIAPI (*GetMode)(ConsoleControlProtocol* self, ConsoleControlScreenMode* mode, Boolean* gopUgaExists,
                           Boolean* stdInLocked);
  Status EFIAPI (*SetMode)(ConsoleControlProtocol* self, ConsoleControlScreenMode mode);
  Status EFIAPI (*LockStdIn)(ConsoleControlProtocol* self, Char16* password);
};

}  // namespace efi
