/*
 * Publishes a Console Control protocol that keeps the requested screen mode and does nothing to
 * the display. SetMode stores the mode in a file-level variable and GetMode reports it, so every
 * caller sees the last accepted one, text at first.
 */
#include "board/console_control.h"

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/console_control.h"

namespace vorn::board {
namespace {

efi::ConsoleControlScreenMode screenMode = efi::ConsoleControlScreenMode::Text;

efi::Status EFIAPI GetMode(efi::ConsoleControlProtocol*, efi::ConsoleControlScreenMode* mode,
                           efi::Boolean* graphicsExists, efi::Boolean* standardInputLocked) {
  // Only the mode pointer is required; callers may pass null for the other two.
  if (mode == nullptr) return efi::status::kInvalidParameter;
  *mode = screenMode;
  if (graphicsExists != nullptr) *graphicsExists = true;
  if (standardInputLocked != nullptr) *standardInputLocked = false;
  return efi::status::kSuccess;
}

efi::Status EFIAPI SetMode(efi::ConsoleControlProtocol*, efi::ConsoleControlScreenMode mode) {
  if (mode != efi::ConsoleControlScreenMode::Text && mode != efi::ConsoleControlScreenMode::Graphics)
    return efi::status::kUnsupported;
  screenMode = mode;
  return efi::status::kSuccess;
}

efi::Status EFIAPI LockStandardInput(efi::ConsoleControlProtocol*, efi::Char16*) { return efi::status::kUnsupported; }

// Kept at file level because the firmware holds this pointer long after ConsoleControlInstall has
// returned.
efi::ConsoleControlProtocol protocol = {GetMode, SetMode, LockStandardInput};

}  // namespace

Result<void> ConsoleControlInstall() {
  efi::Handle handle = nullptr;
  return Check(fw::Boot().InstallProtocolInterface(&handle, &efi::kConsoleControlProtocolGuid,
                                                   efi::InterfaceType::Native, &protocol));
}

}  // namespace vorn::board
