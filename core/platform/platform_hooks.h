// The board's own additions to the engine: small hook handlers that talk to the platform's
// interfaces and variables at fixed moments of POST, booting and setup, and two platform queries
// for the board features. An interface the platform does not install means the handler does
// nothing. driver/hooks/driver_hooks.cpp puts them in the hook table.
#pragma once

#include <cstdint>

#include "platform/base/result.h"
#include "platform/uefi/protocols/device_path.h"

namespace vorn::engine {

// HOOK_ENGINE_INIT: installs the POST key service; keeps the platform's password policy.
void PostKeyServiceInstall();
void PostKeyServiceUninstall();

// HOOK_POST_KEY_POLL: the platform's own key poll.
void PlatformKeyPoll(uintptr_t, uintptr_t);
// HOOK_SETUP_ENTER.
void SetupEnterPlatformCall();
// HOOK_EFI_BOOT_BEFORE / HOOK_EFI_BOOT_AFTER.
void BootNotifyBefore();
void BootNotifyAfter();
// HOOK_LEGACY_BOOT_AFTER: "LastBoot" is deleted; the other devices of the group are tried.
void LastBootClear();
void LegacyBootRetry();
// HOOK_BOOT_MENU_SELECTION: marks the boot menu as used and boots its choice.
void BootMenuMarkAndBoot();
// HOOK_SAVE_AFTER: counts the saves in "SetUpdateCountVar".
void UpdateCountIncrement();

// HOOK_EFI_BOOT_BEFORE: copies the ACPI and SMBIOS entry points into the legacy region.
void LegacyRegionTablesCopy();
// HOOK_LEGACY_BOOT_BEFORE: removes the RSDP copy again where the CSM boots.
void LegacyRegionCleanup();
// HOOK_EFI_BOOT_BEFORE: starts another operating system's loader instead, when the platform asks.
void OsLoaderRedirect();

// HOOK_DEFAULTS_AFTER, HOOK_DISCARD_AFTER: the state of each secure-boot key variable.
void SecureVarStateRefresh();
// HOOK_DEFAULTS_AFTER: the TPM page's mirror of the platform's TPM policy.
void TpmPageRefresh();

// HOOK_RESET_BEFORE.
void ResetCmosFlagClear();
void DriveSettingsPreservationOff();

// HOOK_POST_LOGO, HOOK_LOGO_AFTER: the console-input-ready signal, once a boot.
void ConsoleInReadySignal();
// HOOK_POST_LOGO.
void PostTextLineBlank();
void LargeScreenLogoBlank();
void PlatformResetPending();

// HOOK_SETUP_PAGES_INIT: the board's pages move in the page tree.
void PageFlagEdits();
// HOOK_SETUP_SERVICES_INIT: the CSM settings are made consistent when setup saves.
void SaveFixupsRegister();

// The board's type (low nibble of the embedded controller's register) and its flag bit; the
// lookup's status. Each out-pointer may be null.
efi::Status PlatformTypeRead(uint8_t* type, uint8_t* flag);
// True on the processor family whose tuning offers no power-saving mode.
bool CpuSignatureMatch();
// True for a SATA or NVMe controller that is not one of the chipset's own SATA controllers.
bool IsNonChipsetStorageController(const efi::DevicePathProtocol* path);

}  // namespace vorn::engine
