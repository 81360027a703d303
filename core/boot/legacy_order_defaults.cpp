// Default legacy device orders: aligned with the current groups when the defaults are set up, and
// turned into the cached order when the user loads them.
#include <algorithm>
#include <cstring>

#include "core/boot/legacy_bios.h"
#include "core/boot/legacy_device_order.h"
#include "core/boot/legacy_order_parts.h"
#include "core/save/legacy_order_save.h"
#include "core/save/save_signals.h"
#include "core/util/events.h"
#include "platform/services/device_path.h"
#include "platform/uefi/protocols/device_path.h"

namespace vorn::engine {
namespace {

Bytes GroupBytes(Bytes order, const LegacyGroupView& group) {
  return order.subspan(group.offset, group.End() - group.offset);
}

bool GroupListsDevice(Bytes order, const LegacyGroupView& group, uint16_t bbsIndex) {
  const auto entries = GroupEntries(order, group);
  return std::any_of(entries.begin(), entries.end(), [&](uint16_t e) { return EntryBbsIndex(e) == bbsIndex; });
}

// Whether the device of the group's first entry is on USB.
bool DevicePathIsUsb(const BbsTable& table, Bytes order, const LegacyGroupView& group) {
  if (group.EntryCount() == 0) return false;
  const efi::Handle device = table.DeviceHandle(EntryBbsIndex(LoadU16(order, group.EntriesAt())));
  if (device == nullptr) return false;
  auto path = fw::HandleProtocol<efi::DevicePathProtocol>(device, efi::kDevicePathProtocolGuid);
  if (!path) return false;
  auto view = fw::DevicePathView::Of(*path);
  if (!view) return false;
  for (const fw::DevicePathNode& node : *view) {
    if (node.type != efi::device_path::kMessaging) continue;
    if (node.subType == efi::device_path::kMessagingUsb || node.subType == efi::device_path::kMessagingUsbClass ||
        node.subType == efi::device_path::kMessagingUsbWwid)
      return true;
  }
  return false;
}

// The cached form marks a disabled device by the placeholder.
void DisabledToPlaceholders(MutableBytes order, uint16_t placeholder) {
  for (const LegacyGroupView& group : LegacyGroupsOf(order)) {
    for (size_t i = 0; i < group.EntryCount(); ++i) {
      const size_t at = group.EntriesAt() + i * kLegacyEntrySize;
      if (IsDisabledEntry(LoadU16(order, at))) StoreU16(order, at, placeholder);
    }
  }
}

}  // namespace

Result<void> LegacyDevOrderFromDefaults(VarCacheEntry& order, Bytes defaults) {
  TRY(BbsTable::Get());
  const auto bootOrder = StoredBootOrder();
  if (!bootOrder) return Fail(status::kNotFound);
  const std::vector<LegacyGroupView> groups = LegacyGroupsOf(defaults);

  std::vector<uint8_t> rebuilt;
  for (uint16_t number : *bootOrder) {
    BootOptionRecord* option = BootOptionFind(number);
    if (option == nullptr) return Fail(status::kNotFound);
    if (!option->IsBbs()) continue;
    const auto type = BbsDeviceTypeOf(*option);
    if (!type || option->legacyDevices.empty()) continue;
    const uint16_t firstDevice = option->legacyDevices.front().bbsIndex;
    const auto match = std::find_if(groups.begin(), groups.end(), [&](const LegacyGroupView& group) {
      return group.EntryCount() != 0 && group.type == *type && GroupListsDevice(defaults, group, firstDevice);
    });
    if (match == groups.end()) continue;
    option->legacyGroupOffset = uint16_t(rebuilt.size());
    const Bytes group = GroupBytes(defaults, *match);
    rebuilt.insert(rebuilt.end(), group.begin(), group.end());
  }
  // The stored order marks disabled devices in the entries themselves, as the defaults do: the two
  // are compared in that form, before the cache's placeholders go in.
  const auto stored = StoredLegacyDevOrder();
  const bool changed =
      stored && (stored->size > rebuilt.size() || std::memcmp(stored->data.get(), rebuilt.data(), stored->size) != 0);
  DisabledToPlaceholders(MutableBytes(rebuilt), EngineBootOptions().bootPlaceholder);
  order = TRY(VarCacheEntry::CopyOf(Bytes(rebuilt)));
  if (changed) SignalProtocolGuid(kBootOrderChangedSignal);
  return Ok();
}

std::optional<VarCacheEntry> LegacyDevOrderDefaultsNormalize(Bytes value) {
  const auto stored = StoredLegacyDevOrder();
  if (!stored || stored->size != value.size()) return std::nullopt;
  auto table = BbsTable::Get();
  if (!table) return std::nullopt;

  const Bytes current = stored->bytes();
  const std::vector<LegacyGroupView> defaults = LegacyGroupsOf(value);
  std::vector<uint8_t> aligned;
  for (const LegacyGroupView& group : LegacyGroupsOf(current)) {
    const auto match = std::find_if(defaults.begin(), defaults.end(), [&](const LegacyGroupView& candidate) {
      if (candidate.type != group.type) return false;
      return group.type != efi::bbs_type::kHardDisk ||
             DevicePathIsUsb(*table, current, group) == DevicePathIsUsb(*table, value, candidate);
    });
    if (match == defaults.end()) continue;
    const Bytes copied = GroupBytes(value, *match);
    aligned.insert(aligned.end(), copied.begin(), copied.end());
  }
  auto result = VarCacheEntry::CopyOf(aligned.size() == current.size() ? Bytes(aligned) : current);
  if (!result) return std::nullopt;
  return std::move(*result);
}

}  // namespace vorn::engine
