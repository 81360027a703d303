// "Setup", the platform's main setup variable (setup variable 0): 439 bytes that the platform's
// own drivers define. The engine reads and writes only the bytes named here and keeps the others
// as they are. Beside it, the platform's secure-boot settings ("SecureBootSetup").
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::engine {

inline constexpr const efi::Char16* kPlatformSetupVariableName = efi::kSetupVariableName;
inline constexpr const efi::Guid& kPlatformSetupVariableGuid = efi::kSetupVariableGuid;

// The compatibility support module's policy: on, or off so that only UEFI images boot.
namespace csm_policy {
inline constexpr uint8_t kAutomatic = 0;  // the choice byte: follow secure boot
inline constexpr uint8_t kEnabled = 1;
inline constexpr uint8_t kDisabled = 2;
}  // namespace csm_policy

// The option-ROM launch policies that go with a CSM policy the platform chose itself.
inline constexpr size_t kOptionRomPolicies = 5;
inline constexpr uint8_t kAutomaticOptionRomPolicies[kOptionRomPolicies] = {0, 5, 5, 2, 5};

// The TPM settings page mirrors the platform's TPM policy bytes; each field is named after the
// policy byte it shows.
struct PlatformSetupVariable {
  uint8_t reserved0[4];
  uint8_t postNoticeEnabled;  // 4
  uint8_t postNoticeMode;     // 5
  uint8_t reserved6[3];
  uint8_t tpmPolicy4;  // 9
  uint8_t tpmPolicy9;
  uint8_t tpmPolicy10;
  uint8_t tpmPolicy11;
  uint8_t reserved13;
  uint8_t tpmPolicy12;  // 14
  uint8_t tpmPolicy13;
  uint8_t tpmPolicy8;
  uint8_t tpmPolicy3;
  uint8_t tpmMissing;  // 18: TPM support is on, but no TPM answers at its interface
  uint8_t tpmPolicy14;
  uint8_t tpmPolicy19;  // 20
  uint8_t reserved21[4];
  uint8_t tpmPolicy23;  // 25
  uint8_t reserved26[2];
  // The PCR banks of "PCRBitmap" and the active banks of the policy, each as its masked bit.
  uint8_t pcrBanks[5];     // 28: SHA-1, SHA-256, SHA-384, SHA-512, SM3
  uint8_t activeBanks[5];  // 33
  uint8_t reserved38[2];
  uint8_t tpmSupport;  // 40
  uint8_t reserved41[311];
  uint8_t platformState;    // 352
  uint8_t platformRequest;  // 353
  uint8_t reserved354[67];
  uint8_t csmPolicyChoice;  // 421: csm_policy, kAutomatic included
  uint8_t csmPolicy;        // 422: csm_policy::kEnabled or kDisabled
  uint8_t reserved423[4];
  uint8_t optionRomPolicies[kOptionRomPolicies];  // 427
  uint8_t reserved432[3];
  uint8_t startInDashboard;  // 435: setup opens on the simplified dashboard
  uint8_t reserved436[3];
};
static_assert(sizeof(PlatformSetupVariable) == efi::kSetupVariableSize);
static_assert(offsetof(PlatformSetupVariable, startInDashboard) == 435);
static_assert(offsetof(PlatformSetupVariable, postNoticeEnabled) == 4);
static_assert(offsetof(PlatformSetupVariable, tpmPolicy4) == 9);
static_assert(offsetof(PlatformSetupVariable, tpmPolicy12) == 14);
static_assert(offsetof(PlatformSetupVariable, tpmMissing) == 18);
static_assert(offsetof(PlatformSetupVariable, tpmPolicy19) == 20);
static_assert(offsetof(PlatformSetupVariable, tpmPolicy23) == 25);
static_assert(offsetof(PlatformSetupVariable, pcrBanks) == 28);
static_assert(offsetof(PlatformSetupVariable, activeBanks) == 33);
static_assert(offsetof(PlatformSetupVariable, tpmSupport) == 40);
static_assert(offsetof(PlatformSetupVariable, platformState) == 352);
static_assert(offsetof(PlatformSetupVariable, csmPolicyChoice) == 421);
static_assert(offsetof(PlatformSetupVariable, csmPolicy) == 422);
static_assert(offsetof(PlatformSetupVariable, optionRomPolicies) == 427);

inline constexpr efi::Char16 kSecureBootSetupVariableName[] = u"SecureBootSetup";
inline constexpr const efi::Guid& kSecureBootSetupVariableGuid = efi::kBoardFormSetGuid;

struct SecureBootSetupVariable {
  uint8_t secureBootEnabled;  // 1: on
};
inline constexpr uint8_t kSecureBootOn = 1;

}  // namespace vorn::engine
