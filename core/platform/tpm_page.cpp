// The TPM page shows the platform's TPM policy and PCR banks through bytes of "Setup"; after the
// defaults are loaded they are set from the policy again, so that the page shows what is true.
#include <cstring>

#include "core/platform/platform_hooks.h"
#include "core/platform/platform_settings.h"
#include "core/variables/platform_setup_variable.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "platform/hw/hardware.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/platform_interfaces.h"

namespace vorn::engine {
namespace {

using efi::kPcrBitmapGuid;
constexpr uint8_t kNoTpmAnswers = 0xFF;

// The hash-algorithm bits of a bank bitmap, in the order of the page's bank fields.
constexpr uint32_t kBankBits[] = {0x01, 0x02, 0x04, 0x08, 0x10};
static_assert(std::size(kBankBits) == sizeof(PlatformSetupVariable::pcrBanks));

// Which byte of "Setup" shows which byte of the policy.
struct PolicyMirror {
  size_t setupOffset;
  size_t policyByte;
};
constexpr PolicyMirror kPolicyMirrors[] = {
    {offsetof(PlatformSetupVariable, tpmPolicy19), 19}, {offsetof(PlatformSetupVariable, tpmPolicy3), 3},
    {offsetof(PlatformSetupVariable, tpmPolicy4), 4},   {offsetof(PlatformSetupVariable, tpmPolicy8), 8},
    {offsetof(PlatformSetupVariable, tpmPolicy9), 9},   {offsetof(PlatformSetupVariable, tpmPolicy10), 10},
    {offsetof(PlatformSetupVariable, tpmPolicy11), 11}, {offsetof(PlatformSetupVariable, tpmPolicy12), 12},
    {offsetof(PlatformSetupVariable, tpmPolicy13), 13}, {offsetof(PlatformSetupVariable, tpmPolicy14), 14},
};
constexpr size_t kPolicyBankMirrorByte = 23;

void SetupByteSet(size_t offset, uint8_t value) {
  static_cast<void>(VarCacheSetValue(Index(SetupVariable::Setup), uint32_t(offset), AsBytes(&value, 1)));
}

uint32_t PcrBanksRead() {
  auto bitmap = fw::VariableReadAlloc(u"PCRBitmap", kPcrBitmapGuid);
  uint32_t banks = 0;
  if (bitmap && bitmap->size >= sizeof banks) std::memcpy(&banks, bitmap->data.get(), sizeof banks);
  return banks;
}

// TPM support is on in "Setup", but nothing answers at the TPM's interface.
bool TpmMissing() {
  auto setup = fw::VariableReadAlloc(kPlatformSetupVariableName, kPlatformSetupVariableGuid);
  if (!setup || setup->size <= offsetof(PlatformSetupVariable, tpmSupport)) return false;
  if (setup->data.get()[offsetof(PlatformSetupVariable, tpmSupport)] == 0) return false;
  return hw::Current().MmioRead8(settings::kTpmInterfaceAddress) == kNoTpmAnswers;
}

}  // namespace

void TpmPageRefresh() {
  auto found = fw::LocateProtocol<efi::PlatformTpmPolicy>(efi::kPlatformTpmPolicyGuid);
  if (!found) return;
  const efi::PlatformTpmPolicy& policy = **found;
  for (const PolicyMirror& mirror : kPolicyMirrors) SetupByteSet(mirror.setupOffset, policy.bytes[mirror.policyByte]);
  SetupByteSet(offsetof(PlatformSetupVariable, tpmPolicy23), policy.bytes[kPolicyBankMirrorByte]);
  SetupByteSet(offsetof(PlatformSetupVariable, tpmMissing), TpmMissing() ? 1 : 0);
  // The banks are stored as their masked bits (8, not 1), as the page's questions compare them.
  const uint32_t pcrBanks = PcrBanksRead();
  for (size_t i = 0; i < std::size(kBankBits); ++i) {
    SetupByteSet(offsetof(PlatformSetupVariable, pcrBanks) + i, uint8_t(pcrBanks & kBankBits[i]));
    SetupByteSet(offsetof(PlatformSetupVariable, activeBanks) + i, uint8_t(policy.activeBanks & kBankBits[i]));
  }
}

}  // namespace vorn::engine
