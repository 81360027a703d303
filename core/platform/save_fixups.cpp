// When setup saves, the CSM settings of "Setup" are made consistent with the user's choice and with
// secure boot: an automatic choice follows secure boot (no CSM while it is on) with the launch
// policies that go with it. A CSM switched on where it was off makes the stored default orders
// stale, so they go.
#include <cstring>

#include "core/defaults/defaults.h"
#include "core/platform/platform_hooks.h"
#include "core/platform/platform_state.h"
#include "core/save/save_signals.h"
#include "core/variables/platform_setup_variable.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/setup_services.h"

namespace vorn::engine {
namespace {

constexpr uint8_t kCsmPolicyUnreadable = csm_policy::kEnabled;

// A cached variable of setup, edited in place; nothing when setup has none of at least `size` bytes.
uint8_t* CachedVariable(efi::SetupServicesProtocol& services, const efi::Char16* name, const efi::Guid& vendor,
                        size_t size) {
  void* buffer = nullptr;
  uintptr_t length = 0;
  if (efi::IsError(services.FindVariable(name, &vendor, &buffer, &length)) || buffer == nullptr || length < size)
    return nullptr;
  return static_cast<uint8_t*>(buffer);
}

void EFIAPI SaveFixups(efi::Event, void*) {
  PlatformHookState& state = EnginePlatformState();
  state.saveFixups.Close();
  auto services = fw::LocateProtocol<efi::SetupServicesProtocol>(efi::kSetupServicesProtocolGuid);
  if (!services) return;
  uint8_t* setup =
      CachedVariable(**services, kPlatformSetupVariableName, kPlatformSetupVariableGuid, sizeof(PlatformSetupVariable));
  if (setup == nullptr) return;
  uint8_t& choice = setup[offsetof(PlatformSetupVariable, csmPolicyChoice)];
  uint8_t& policy = setup[offsetof(PlatformSetupVariable, csmPolicy)];
  if (choice != csm_policy::kAutomatic) {
    policy = choice;
  } else {
    // Without the secure-boot settings the automatic policy cannot be worked out; it stays.
    if (const uint8_t* secureBoot = CachedVariable(**services, kSecureBootSetupVariableName,
                                                   kSecureBootSetupVariableGuid, sizeof(SecureBootSetupVariable))) {
      policy = secureBoot[offsetof(SecureBootSetupVariable, secureBootEnabled)] == kSecureBootOn ? csm_policy::kDisabled
                                                                                                 : csm_policy::kEnabled;
      std::memcpy(setup + offsetof(PlatformSetupVariable, optionRomPolicies), kAutomaticOptionRomPolicies,
                  sizeof kAutomaticOptionRomPolicies);
    }
    if (state.forceCsmEnable) policy = csm_policy::kEnabled;
  }
  if (state.csmPolicyAtStart == csm_policy::kDisabled && policy == csm_policy::kEnabled) {
    static_cast<void>(fw::VariableWrite(u"DefaultBootOrder", kDefaultBootOrderGuid, 0, Bytes()));
    static_cast<void>(fw::VariableWrite(u"DefaultLegacyDevOrder", kDefaultLegacyDevOrderGuid, 0, Bytes()));
  }
}

}  // namespace

void SaveFixupsRegister() {
  PlatformHookState& state = EnginePlatformState();
  static_cast<void>(fw::VariableWrite(u"VgaNotFoundFlag", kPlatformSetupVariableGuid,
                                      efi::variable_attribute::kNonVolatile, Bytes()));
  auto setup = fw::VariableReadAlloc(kPlatformSetupVariableName, kPlatformSetupVariableGuid);
  state.csmPolicyAtStart = setup && setup->size >= sizeof(PlatformSetupVariable)
                               ? setup->data.get()[offsetof(PlatformSetupVariable, csmPolicy)]
                               : kCsmPolicyUnreadable;
  auto force = fw::VariableReadAlloc(u"ForceCsmEnable", kPlatformSetupVariableGuid);
  state.forceCsmEnable = force && force->size >= 1;
  if (state.saveFixups) return;
  auto event = fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, SaveFixups, nullptr);
  if (!event) return;
  state.saveFixups = std::move(*event);
  if (efi::IsError(
          fw::Boot().RegisterProtocolNotify(&kBeforeSaveSignal, state.saveFixups.get(), &state.saveFixupsRegistration)))
    state.saveFixups.Close();
}

}  // namespace vorn::engine
