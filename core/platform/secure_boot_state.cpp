// The state of each secure-boot key variable for the security page: absent, present, the platform's
// default or a superset of it, or holding the board vendor's own certificate; every key variable
// is checked to be a well-formed signature list first.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "core/hii/config_access.h"
#include "core/platform/platform_hooks.h"
#include "core/platform/platform_settings.h"
#include "core/platform/platform_state.h"
#include "core/platform/signature_lists.h"
#include "core/variables/platform_setup_variable.h"
#include "core/variables/var_cache_state.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::engine {
namespace {

using efi::kImageSecurityDatabaseGuid;

namespace key_state {
inline constexpr uint8_t kAbsent = 0;
inline constexpr uint8_t kPresent = 1;
inline constexpr uint8_t kDefault = 2;
inline constexpr uint8_t kDefaultAndMore = 3;
inline constexpr uint8_t kVendorKey = 4;
}  // namespace key_state

struct KeyVariable {
  const efi::Char16* name;
  const efi::Guid* vendor;
  const efi::Char16* defaultName;
};
constexpr KeyVariable kKeyVariables[] = {
    {u"dbx", &kImageSecurityDatabaseGuid, u"dbxDefault"}, {u"dbt", &kImageSecurityDatabaseGuid, u"dbtDefault"},
    {u"dbr", &kImageSecurityDatabaseGuid, u"dbrDefault"}, {u"db", &kImageSecurityDatabaseGuid, u"dbDefault"},
    {u"KEK", &efi::kGlobalVariableGuid, u"KEKDefault"},   {u"PK", &efi::kGlobalVariableGuid, u"PKDefault"},
};
using KeyStates = std::array<uint8_t, std::size(kKeyVariables)>;

// The secure-boot mode variables the security page mirrors, one byte each.
constexpr const efi::Char16* kModeVariables[] = {u"SetupMode", u"SecureBoot", u"VendorKeys", u"AuditMode",
                                                 u"DeployedMode"};

constexpr uint32_t kStatesAttributes = efi::variable_attribute::kBootServiceAccess;
// The lists a walk for the default looks at, and those a walk for certificates looks at.
constexpr size_t kSmallestDefaultList = 45;
constexpr size_t kSmallestCertificateList = 76;

std::optional<fw::VariableData> Read(const efi::Char16* name, const efi::Guid& vendor) {
  auto value = fw::VariableReadAlloc(name, vendor);
  if (!value) return std::nullopt;
  return std::move(*value);
}

// Whether one of the key variable's lists holds the whole default, within that list.
bool ListEqualsDefault(Bytes key, Bytes defaults) {
  for (const SignatureListView& list : SignatureListsOf(key, kSmallestDefaultList)) {
    if (defaults.size() > list.bytes.size()) continue;
    if (std::equal(defaults.begin(), defaults.end(), list.bytes.begin())) return true;
  }
  return false;
}

efi::PlatformHashService* HashService() {
  PlatformHookState& state = EnginePlatformState();
  if (state.hashService == nullptr) {
    if (auto found = fw::LocateProtocol<efi::PlatformHashService>(efi::kPlatformHashServiceGuid))
      state.hashService = *found;
  }
  return state.hashService;
}

bool HoldsVendorCertificate(Bytes key) {
  efi::PlatformHashService* hash = HashService();
  if (hash == nullptr) return false;
  for (const SignatureListView& list : SignatureListsOf(key, kSmallestCertificateList)) {
    if (list.type != kCertX509Guid && list.type != kCertRsa2048Guid) continue;
    const auto data = list.FirstSignatureData();
    if (!data) continue;
    const efi::HashDataElement element{data->data(), data->size()};
    settings::Sha256Digest digest{};
    if (efi::IsError(hash->Hash(&efi::kHashAlgorithmSha256Guid, 1, &element, digest.data()))) continue;
    if (std::find(settings::kVendorKeyDigests.begin(), settings::kVendorKeyDigests.end(), digest) !=
        settings::kVendorKeyDigests.end())
      return true;
  }
  return false;
}

// Every key variable's state; nothing when one of them is not a well-formed signature list.
std::optional<KeyStates> KeyStatesRead() {
  KeyStates states{};
  for (size_t i = 0; i < std::size(kKeyVariables); ++i) {
    const KeyVariable& variable = kKeyVariables[i];
    const auto key = Read(variable.name, *variable.vendor);
    if (!key) continue;
    states[i] = key_state::kPresent;
    if (!SignatureListCheck(key->bytes())) return std::nullopt;
    if (const auto defaults = Read(variable.defaultName, efi::kGlobalVariableGuid);
        defaults && ListEqualsDefault(key->bytes(), defaults->bytes()))
      states[i] = defaults->size < key->size ? key_state::kDefaultAndMore : key_state::kDefault;
    if (HoldsVendorCertificate(key->bytes())) states[i] = key_state::kVendorKey;
  }
  return states;
}

void BrowserMirror(const KeyStates& states) {
  VariableCacheState& cache = EngineVariables();
  const bool loading = cache.loadingDefaultsFlag;
  cache.loadingDefaultsFlag = true;
  BrowserDataWriteBack(Bytes(states), kSecureBootSetupVariableGuid, u"SecureVarPresent");
  cache.loadingDefaultsFlag = loading;
  for (const efi::Char16* name : kModeVariables) {
    const auto mode = Read(name, efi::kGlobalVariableGuid);
    if (mode && mode->size >= 1) BrowserDataWriteBack(mode->bytes().first(1), efi::kGlobalVariableGuid, name);
  }
}

}  // namespace

void SecureVarStateRefresh() {
  const auto states = KeyStatesRead();
  if (!states) return;
  static_cast<void>(
      fw::VariableWrite(u"SecureVarPresent", kSecureBootSetupVariableGuid, kStatesAttributes, Bytes(*states)));
  BrowserMirror(*states);
}

}  // namespace vorn::engine
