#include "core/boot/boot_variables.h"

#include <cstring>
#include <map>

#include "platform/services/variables.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::engine {
namespace {

// The engine's variable cache keeps every setup variable; until it is part of the build, the
// entries the boot manager uses live here, and this file is the one place that changes when it
// arrives.
constexpr efi::Guid kLegacyDevOrderGuid = {0xA56074DB, 0x65FE, 0x45F7, {0xBD, 0x21, 0x2D, 0x2B, 0xDD, 0x8E, 0x96, 0x52}};

struct Entries {
  std::map<uint32_t, std::vector<uint8_t>> values;
  bool settingChanged = false;
};

Entries& Cache() {
  static Entries entries;
  return entries;
}

// Storage of the variables that have it: the order variables.
std::optional<std::vector<uint8_t>> ReadStored(SetupVariable variable) {
  const efi::Char16* name = nullptr;
  const efi::Guid* vendor = &efi::kGlobalVariableGuid;
  switch (variable) {
    case SetupVariable::BootOrder: name = u"BootOrder"; break;
    case SetupVariable::DriverOrder: name = u"DriverOrder"; break;
    case SetupVariable::LegacyDeviceOrder:
      name = u"LegacyDevOrder";
      vendor = &kLegacyDevOrderGuid;
      break;
    default: return std::nullopt;
  }
  auto value = fw::VariableReadAlloc(name, *vendor);
  if (!value) return std::nullopt;
  return std::vector<uint8_t>(value->data.get(), value->data.get() + value->size);
}

std::vector<uint16_t> AsNumbers(const std::vector<uint8_t>& bytes) {
  std::vector<uint16_t> numbers(bytes.size() / sizeof(uint16_t));
  if (!numbers.empty()) std::memcpy(numbers.data(), bytes.data(), numbers.size() * sizeof(uint16_t));
  return numbers;
}

}  // namespace

std::optional<std::vector<uint16_t>> CachedOrder(SetupVariable order, bool orStore) {
  const auto& values = Cache().values;
  if (const auto found = values.find(Index(order)); found != values.end()) return AsNumbers(found->second);
  if (!orStore) return std::nullopt;
  const auto stored = ReadStored(order);
  if (!stored) return std::nullopt;
  return AsNumbers(*stored);
}

void ReplaceCachedOrder(SetupVariable order, std::span<const uint16_t> numbers) {
  std::vector<uint8_t> bytes(numbers.size() * sizeof(uint16_t));
  if (!bytes.empty()) std::memcpy(bytes.data(), numbers.data(), bytes.size());
  Cache().values[Index(order)] = std::move(bytes);
}

std::optional<std::vector<uint8_t>> CachedLegacyDevOrder() {
  const auto& values = Cache().values;
  const auto found = values.find(Index(SetupVariable::LegacyDeviceOrder));
  if (found == values.end()) return std::nullopt;
  return found->second;
}

Result<void> SetCachedCount(SetupVariable count, uint16_t value) {
  std::vector<uint8_t> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  Cache().values[Index(count)] = std::move(bytes);
  return Ok();
}

void RefreshCached(SetupVariable variable) {
  if (auto stored = ReadStored(variable)) Cache().values[Index(variable)] = std::move(*stored);
}

bool SettingChanged() { return Cache().settingChanged; }

Result<void> WorkingCacheLoad() {
  Cache() = Entries{};
  for (SetupVariable variable : {SetupVariable::BootOrder, SetupVariable::LegacyDeviceOrder, SetupVariable::DriverOrder})
    RefreshCached(variable);
  return Ok();
}

}  // namespace vorn::engine
