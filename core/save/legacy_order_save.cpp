#include "core/save/legacy_order_save.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/boot/boot_options.h"
#include "core/boot/legacy_groups.h"
#include "core/boot/legacy_order.h"
#include "core/save/save_signals.h"
#include "core/util/events.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::engine {
namespace {

constexpr uint32_t kNewOrderAttributes = 7;
constexpr uint32_t kDisabledDevsAttributes = 3;  // non-volatile, boot-service access

// What the walk builds: the value for storage, the one the cache keeps, and the disabled devices.
struct LegacySave {
  VarCacheEntry stored;
  VarCacheEntry cached;
  std::vector<uint8_t> disabledPaths;
  size_t written = 0;
};

// Devices of the option that its group no longer lists take the group's "Disabled" slots, marked,
// in storage; their paths are collected.
void MarkDisabledDevices(const BootOptionRecord& option, MutableBytes group, size_t entries, uint16_t placeholder,
                         std::vector<uint8_t>& paths) {
  const auto linkPath = EngineLegacyOrderLinks().bbsDevicePath;
  const auto slotOf = [&](uint16_t value) -> std::optional<size_t> {
    for (size_t i = 0; i < entries; ++i)
      if (LoadU16(group, kLegacyGroupHeaderSize + i * kLegacyEntrySize) == value) return i;
    return std::nullopt;
  };
  for (const LegacyDeviceEntry& device : option.legacyDevices) {
    if (slotOf(device.bbsIndex)) continue;
    const auto slot = slotOf(placeholder);
    if (!slot) continue;
    if (linkPath != nullptr) {
      if (auto path = linkPath(device.bbsIndex)) paths.insert(paths.end(), path->begin(), path->end());
    }
    StoreU16(group, kLegacyGroupHeaderSize + *slot * kLegacyEntrySize, uint16_t(device.bbsIndex | kLegacyDisabledMark));
  }
}

// Copies the option's group to both values; false when the walk must end.
bool SaveGroup(BootOptionRecord& option, Bytes order, uint16_t placeholder, LegacySave& save) {
  const auto group = LegacyGroupAt(order, option.legacyGroupOffset);
  if (!group) return false;
  // The option's device count is the cache's; it never reaches beyond its own group.
  const size_t entries = std::min<size_t>(option.legacyDeviceCount, group->EntryCount());
  const size_t span = kLegacyGroupHeaderSize + entries * kLegacyEntrySize;
  if (span > save.stored.Size() - save.written) return false;

  const Bytes source = order.subspan(group->offset, span);
  std::memcpy(save.stored.Data() + save.written, source.data(), span);
  std::memcpy(save.cached.Data() + save.written, source.data(), span);
  MarkDisabledDevices(option, save.stored.Span().subspan(save.written, span), entries, placeholder, save.disabledPaths);
  option.legacyGroupOffset = uint16_t(save.written);
  save.written += span;
  return true;
}

bool DiffersFromStored(const fw::VariableData& stored, Bytes value) {
  return stored.size > value.size() || std::memcmp(stored.data.get(), value.data(), stored.size) != 0;
}

}  // namespace

Result<void> SaveLegacyDevOrder(VarCacheEntry& order) {
  if (!order.HasData()) return Ok();
  auto bootOrder = fw::VariableReadAlloc(u"BootOrder", efi::kGlobalVariableGuid);
  if (!bootOrder || bootOrder->size < sizeof(uint16_t)) return Ok();

  LegacySave save;
  save.stored = TRY(VarCacheEntry::Zeroed(order.Size()));
  save.cached = TRY(VarCacheEntry::Zeroed(order.Size()));
  const uint16_t placeholder = EngineBootOptions().bootPlaceholder;
  const Bytes numbers = bootOrder->bytes();
  for (size_t at = 0; at + sizeof(uint16_t) <= numbers.size(); at += sizeof(uint16_t)) {
    BootOptionRecord* option = BootOptionFind(LoadU16(numbers, at));
    if (option == nullptr) break;
    if (!option->IsBbs()) continue;
    if (!SaveGroup(*option, order.View(), placeholder, save)) break;
  }
  // The cache keeps its placeholders where storage gets the disabled devices.
  order = std::move(save.cached);

  uint32_t attributes = kNewOrderAttributes;
  if (auto stored = fw::VariableReadAlloc(u"LegacyDevOrder", kLegacyDevOrderGuid)) {
    attributes = stored->attributes;
    if (DiffersFromStored(*stored, save.stored.View())) SignalProtocolGuid(kBootOrderChangedSignal);
  }
  Result<void> outcome = fw::VariableWrite(u"LegacyDevOrder", kLegacyDevOrderGuid, attributes, save.stored.View());
  const Result<void> paths = fw::VariableWrite(u"DisabledDevs", kDisabledDevsGuid, kDisabledDevsAttributes,
                                               Bytes(save.disabledPaths.data(), save.disabledPaths.size()));
  if (outcome && !paths) outcome = paths;
  return outcome;
}

}  // namespace vorn::engine
