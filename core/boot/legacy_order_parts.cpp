#include "core/boot/legacy_order_parts.h"

#include "core/save/legacy_order_save.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::engine {

std::optional<std::vector<LegacyGroupView>> LegacyGroupsOf(Bytes order) {
  std::vector<LegacyGroupView> groups;
  for (size_t at = 0; at < order.size();) {
    const auto group = LegacyGroupAt(order, at);
    if (!group) return std::nullopt;
    groups.push_back(*group);
    at = group->End();
  }
  return groups;
}

std::vector<uint16_t> GroupEntries(Bytes order, const LegacyGroupView& group) {
  std::vector<uint16_t> entries(group.EntryCount());
  for (size_t i = 0; i < entries.size(); ++i) entries[i] = LoadU16(order, group.EntriesAt() + i * kLegacyEntrySize);
  return entries;
}

std::optional<LegacyGroupView> OptionGroup(Bytes order, const BootOptionRecord& option) {
  return LegacyGroupAt(order, option.legacyGroupOffset);
}

std::optional<uint16_t> BbsDeviceTypeOf(const BootOptionRecord& option) {
  const auto first = option.Path().First();
  if (!first || !first->Is(efi::device_path::kBbs, efi::device_path::kBbsBbs101)) return std::nullopt;
  ByteReader in(first->payload);
  auto type = in.U16();
  if (!type) return std::nullopt;
  return *type;
}

std::optional<fw::VariableData> StoredLegacyDevOrder() {
  auto value = fw::VariableReadAlloc(u"LegacyDevOrder", kLegacyDevOrderGuid);
  if (!value) return std::nullopt;
  return std::move(*value);
}

std::optional<std::vector<uint16_t>> StoredBootOrder() {
  auto value = fw::VariableReadAlloc(u"BootOrder", efi::kGlobalVariableGuid);
  if (!value) return std::nullopt;
  std::vector<uint16_t> order(value->size / sizeof(uint16_t));
  for (size_t i = 0; i < order.size(); ++i) order[i] = LoadU16(value->bytes(), i * sizeof(uint16_t));
  return order;
}

}  // namespace vorn::engine
