// Console Control: switches the console between its text screen and the graphics screen. The
// board installs it once the consoles are connected.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kConsoleControlProtocolGuid = {
    0xF42F7782, 0x012E, 0x4C12, {0x99, 0x56, 0x49, 0xF9, 0x43, 0x04, 0xF7, 0x21}};

enum class ConsoleScreenMode : uint32_t { Text = 0, Graphics = 1 };

struct ConsoleControlProtocol {
  Status EFIAPI (*GetMode)(ConsoleControlProtocol* self, ConsoleScreenMode* mode, Boolean* graphicsExists,
                           Boolean* inputLocked);
  Status EFIAPI (*SetMode)(ConsoleControlProtocol* self, ConsoleScreenMode mode);
  Status EFIAPI (*LockStdIn)(ConsoleControlProtocol* self, Char16* password);
};

}  // namespace efi
