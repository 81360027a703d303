#include "core/passwords/setup_passwords.h"

#include <algorithm>
#include <cstring>

#include "core/hooks/hook_table.h"
#include "core/platform/platform_settings.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "core/variables/variable_records.h"
#include "forms/records/ifr_accessors.h"
#include "platform/services/variables.h"

namespace vorn::engine {
namespace {

namespace attribute = efi::variable_attribute;

constexpr uint32_t kEngineSetupIndex = Index(SetupVariable::EngineSetup);

constexpr uint8_t kSystemAccessUser = 1;
constexpr uint8_t kSystemAccessFull = 0;

static_assert(uint32_t(SetupAccessLevel::User) == installed_password::kUser);
static_assert(uint32_t(SetupAccessLevel::Administrator) == installed_password::kAdministrator);

constexpr char16_t UpperCase(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

std::optional<EngineSetupVariable> FromBytes(Bytes bytes) {
  if (bytes.size() != sizeof(EngineSetupVariable)) return std::nullopt;
  EngineSetupVariable value;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

bool AnyNonZero(const uint8_t (&field)[kPasswordFieldSize]) {
  return std::any_of(std::begin(field), std::end(field), [](uint8_t b) { return b != 0; });
}

// The typed text as a zero-padded field, cut to the field.
Result<SecretBuffer> FieldOf(std::u16string_view typed) {
  SecretBuffer field = TRY(SecretBuffer::Zeroed(kPasswordFieldSize));
  const size_t characters = std::min(typed.size(), kSetupPasswordCharacters);
  if (characters != 0) std::memcpy(field.Data(), typed.data(), characters * sizeof(char16_t));
  return field;
}

void EncodeThroughHook(MutableBytes bytes) {
  HookDispatchWithArgs(HookId::HOOK_PASSWORD_ENCODE, PasswordEncode, reinterpret_cast<uintptr_t>(bytes.data()),
                       bytes.size());
}

bool FieldEquals(const uint8_t (&field)[kPasswordFieldSize], const SecretBuffer& candidate) {
  return std::memcmp(field, candidate.Data(), kPasswordFieldSize) == 0;
}

// Rewrites a stored variable without run-time access. Storage takes new attributes only for a new
// variable, so the old one goes first; when the new one cannot be written, the old one is put back.
void DropRuntimeAccess(uint32_t index) {
  auto record = VariableRecordAt(index);
  if (!record) return;
  (*record)->attributes &= ~attribute::kRuntimeAccess;
  if (!VarIsNvramBacked(index, **record)) return;
  const std::u16string name = VariableName(**record);
  auto stored = fw::VariableReadAlloc(name.c_str(), (*record)->guid);
  if (!stored || (stored->attributes & attribute::kRuntimeAccess) == 0) return;
  const uint32_t protectedAttributes = stored->attributes & ~attribute::kRuntimeAccess;
  if (!fw::VariableWrite(name.c_str(), (*record)->guid, stored->attributes, Bytes())) return;
  if (!fw::VariableWrite(name.c_str(), (*record)->guid, protectedAttributes, stored->bytes()))
    static_cast<void>(fw::VariableWrite(name.c_str(), (*record)->guid, stored->attributes, stored->bytes()));
  SecureZero(stored->data.get(), stored->size);
}

}  // namespace

void PasswordEncode(uintptr_t buffer, uintptr_t size) {
  auto* bytes = reinterpret_cast<uint8_t*>(buffer);
  if (bytes == nullptr) return;
  for (size_t i = 0; i < size / sizeof(char16_t); ++i) {
    char16_t c;
    std::memcpy(&c, bytes + i * sizeof c, sizeof c);
    const auto position = uint16_t(i + 1);
    c = char16_t(UpperCase(c) ^ uint16_t(position * settings::kPasswordMultiplier));
    std::memcpy(bytes + i * sizeof c, &c, sizeof c);
  }
}

std::optional<EngineSetupVariable> SetupPasswordsRead() {
  if (VariableCount() > kEngineSetupIndex) {
    const VarCacheEntry* cached = EngineVariables().working.At(kEngineSetupIndex);
    if (cached != nullptr && cached->HasData()) {
      if (auto value = FromBytes(cached->View())) return value;
    }
  }
  auto stored = VarReadByIndex(kEngineSetupIndex);
  if (!stored) return std::nullopt;
  return FromBytes(stored->View());
}

uint32_t SetupPasswordsInstalled() {
  const auto stored = SetupPasswordsRead();
  if (!stored) return 0;
  uint32_t installed = 0;
  if (AnyNonZero(stored->userPassword)) installed |= installed_password::kUser;
  if (AnyNonZero(stored->administratorPassword)) installed |= installed_password::kAdministrator;
  return installed;
}

Result<SecretBuffer> PasswordCopyEncoded(std::u16string_view text, size_t size) {
  SecretBuffer copy = TRY(SecretBuffer::Zeroed(size));
  if (text.empty() || size == 0) return copy;
  std::memcpy(copy.Data(), text.data(), std::min(text.size() * sizeof(char16_t), size));
  EncodeThroughHook(copy.Span());
  return copy;
}

bool PasswordControlIsSet(const ControlRecord& control) {
  if (IfrGetStorageWidth(ControlOpcode(control)) < sizeof(char16_t)) return false;
  char16_t first = 0;
  if (!VarCacheGetValue(control.variableIndex, IfrGetVarOffset(control),
                        MutableBytes(reinterpret_cast<uint8_t*>(&first), sizeof first)))
    return false;
  return first != 0;
}

void SystemAccessSet(SetupAccessLevel level) {
  EnginePostFlow().accessLevel = level;
  if (level == SetupAccessLevel::None) return;
  const uint8_t access = level == SetupAccessLevel::User ? kSystemAccessUser : kSystemAccessFull;
  static_cast<void>(
      fw::VariableWrite(u"SystemAccess", kSystemAccessGuid, attribute::kBootServiceAccess, AsBytes(&access, 1)));
}

SetupAccessLevel SetupPasswordMatch(std::u16string_view typed, uint32_t installed) {
  const auto stored = SetupPasswordsRead();
  if (!stored) return SetupAccessLevel::None;
  auto upperCased = FieldOf(typed);
  auto encoded = FieldOf(typed);
  if (!upperCased || !encoded) return SetupAccessLevel::None;
  for (size_t i = 0; i + 1 < kPasswordFieldSize; i += sizeof(char16_t)) {
    char16_t c;
    std::memcpy(&c, upperCased->Data() + i, sizeof c);
    c = UpperCase(c);
    std::memcpy(upperCased->Data() + i, &c, sizeof c);
  }
  EncodeThroughHook(encoded->Span());

  const auto matches = [&](const uint8_t(&field)[kPasswordFieldSize]) {
    return FieldEquals(field, *upperCased) || FieldEquals(field, *encoded);
  };
  const SetupAccessLevel level = matches(stored->administratorPassword) ? SetupAccessLevel::Administrator
                                 : matches(stored->userPassword)        ? SetupAccessLevel::User
                                                                        : SetupAccessLevel::None;
  // A level's number is its password's installed bit: an empty field matches nothing.
  return (uint32_t(level) & installed) != 0 ? level : SetupAccessLevel::None;
}

void SetupPasswordsProtect() {
  DropRuntimeAccess(Index(SetupVariable::EngineSetup));
  DropRuntimeAccess(Index(SetupVariable::UserDefaults));
}

}  // namespace vorn::engine
