// What the platform's hook handlers keep between the moments they run: interfaces found once, the
// legacy-region copy to remove again, the CSM policy setup started with, and their events.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/platform_interfaces.h"

namespace vorn::engine {

struct PlatformHookState {
  // Located when the POST key service is installed; the POST password check reads it.
  const efi::PlatformPasswordPolicy* passwordPolicy = nullptr;
  efi::Handle postKeyServiceHandle = nullptr;
  // The RSDP copy placed in the legacy region before an EFI boot.
  void* placedRsdp = nullptr;
  size_t placedRsdpSize = 0;
  // The CSM policy at setup entry, and whether "ForceCsmEnable" was there.
  uint8_t csmPolicyAtStart = 0;
  bool forceCsmEnable = false;
  fw::EventHandle saveFixups;
  void* saveFixupsRegistration = nullptr;
  // The console-input-ready signal goes once a boot.
  bool consoleInReadySignalled = false;
  fw::EventHandle consoleInWatch;
  void* consoleInRegistration = nullptr;
  efi::PlatformHashService* hashService = nullptr;
};
PlatformHookState& EnginePlatformState();

// Takes down what the handlers installed and forgets their state (teardown; between host tests).
void PlatformHookStateRelease();

}  // namespace vorn::engine
