#include "core/passwords/setup_password_checks.h"

#include "core/passwords/password_prompt.h"
#include "core/passwords/setup_passwords.h"
#include "core/platform/platform_state.h"
#include "core/post/post_services.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/post_override.h"

namespace vorn::engine {
namespace {

uint8_t CheckUserPasswordRead() {
  auto value = fw::VariableReadAlloc(u"CheckUserPSW", kCheckUserPasswordGuid);
  return value && value->size >= 1 ? value->data.get()[0] : 0;
}

// The platform may let POST go without the password, unless "CheckUserPSW" asks for it.
bool PostCheckWaived() {
  const efi::PlatformPasswordPolicy* policy = EnginePlatformState().passwordPolicy;
  return policy != nullptr && policy->postCheckOptional != 0 && policy->postCheckMode != efi::kPostCheckAlways &&
         CheckUserPasswordRead() == 0;
}

// Asks for a password with three tries, through the POST override when there is one.
SetupAccessLevel Prompt(uintptr_t overrideMode) {
  uint32_t tries = kPasswordTries;
  auto override = PostOverrideLocate();
  if (!override) return PasswordPrompt(tries);
  uintptr_t overrideTries = tries;
  const auto level = SetupAccessLevel((*override)->PasswordPrompt(overrideMode, &overrideTries, 0));
  EnginePostFlow().accessLevel = level;
  return level;
}

}  // namespace

uint64_t PostPasswordCheck() {
  if (PostCheckWaived()) return 0;
  if (EnginePostFlow().accessLevel != SetupAccessLevel::None) return 0;
  if ((SetupPasswordsInstalled() & installed_password::kUser) == 0) return 0;
  if (Prompt(efi::post_override_prompt::kAtPost) != SetupAccessLevel::None) return 1;
  PasswordFailureHalt();
  return 0;
}

void SetupEnterPasswordCheck() {
  if (EnginePostFlow().accessLevel != SetupAccessLevel::None) return;
  if ((SetupPasswordsInstalled() & installed_password::kAdministrator) == 0) {
    SystemAccessSet(SetupAccessLevel::Administrator);
    return;
  }
  if (Prompt(efi::post_override_prompt::kAtSetupEntry) == SetupAccessLevel::None) PasswordFailureHalt();
}

}  // namespace vorn::engine
