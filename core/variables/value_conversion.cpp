#include "core/variables/value_conversion.h"

#include <cstring>
#include <vector>

#include "core/boot/boot_options.h"
#include "core/boot/legacy_order.h"
#include "core/hii/language_list.h"
#include "core/variables/order_edit.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache_state.h"

namespace vorn::engine {
namespace {

constexpr size_t kOrderEntrySize = sizeof(uint16_t);

std::optional<uint16_t> FirstU16(Bytes data) {
  if (data.size() < sizeof(uint16_t)) return std::nullopt;
  uint16_t value;
  std::memcpy(&value, data.data(), sizeof value);
  return value;
}

// A position in the language list becomes the language's code with its terminator.
std::optional<ConvertedValue> LanguageCode(uint32_t offset, Bytes data) {
  const auto position = FirstU16(data);
  const std::vector<LanguageRecord>& languages = EngineLanguageList();
  if (!position || *position >= languages.size()) return std::nullopt;
  const std::string& code = languages[*position].code;
  auto value = VarCacheEntry::CopyOf(AsBytes(code.c_str(), code.size() + 1));
  if (!value) return std::nullopt;
  return ConvertedValue{std::move(*value), offset};
}

// The option number for the slot at byte `offset` becomes the whole order, one entry an option.
std::optional<ConvertedValue> OrderEdit(OptionKind kind, uint32_t index, uint32_t offset, Bytes data) {
  const auto number = FirstU16(data);
  const OptionTable table = OptionTableOf(kind);
  const size_t count = table.records.size();
  const size_t slot = offset / kOrderEntrySize;
  if (!number || count == 0 || slot >= count) return std::nullopt;

  // Slots the cached order lacks count as disabled.
  std::vector<uint16_t> order(count, table.placeholder);
  if (const VarCacheEntry* cached = EngineVariables().working.At(index); cached != nullptr && cached->HasData())
    std::memcpy(order.data(), cached->Data(), std::min(cached->Size(), count * kOrderEntrySize));
  const auto isHidden = [&table](uint16_t n) {
    const BootOptionRecord* record = table.Find(n);
    return record != nullptr && record->IsHidden();
  };
  OrderSlotSet(std::span(order), slot, *number, table.placeholder, isHidden);

  auto value = VarCacheEntry::CopyOf(AsBytes(order.data(), count * kOrderEntrySize));
  if (!value) return std::nullopt;
  return ConvertedValue{std::move(*value), 0};
}

std::optional<ConvertedValue> LegacyOrderEdit(uint32_t offset, Bytes data) {
  const auto value = FirstU16(data);
  const auto slotSet = EngineLegacyOrderLinks().slotSet;
  if (!value || slotSet == nullptr) return std::nullopt;
  auto order = slotSet(*value, offset);
  if (!order) return std::nullopt;
  return ConvertedValue{std::move(*order), 0};
}

}  // namespace

std::optional<ConvertedValue> VarCacheConvertValue(uint32_t index, uint32_t offset, Bytes data) {
  switch (SetupVariable(index)) {
    case SetupVariable::PlatformLanguage: return LanguageCode(offset, data);
    case SetupVariable::BootOrder: return OrderEdit(OptionKind::Boot, index, offset, data);
    case SetupVariable::DriverOrder: return OrderEdit(OptionKind::Driver, index, offset, data);
    case SetupVariable::LegacyDeviceOrder: return LegacyOrderEdit(offset, data);
    default: return std::nullopt;
  }
}

}  // namespace vorn::engine
