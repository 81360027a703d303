// The legacy-device page's side of the order: which group it shows, the name a group shows, and
// the edits of one slot of the selected group in the cached order, where disabled slots hold the
// placeholder.
#include <algorithm>
#include <cstring>

#include "core/boot/boot_neighbours.h"
#include "core/boot/drive_names.h"
#include "core/boot/legacy_device_order.h"
#include "core/boot/legacy_order.h"
#include "core/boot/legacy_order_parts.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache_state.h"
#include "platform/services/device_path.h"

namespace vorn::engine {
namespace {

constexpr std::u16string_view kDisabledGroupName = u"Disabled in BBS Order";

const VarCacheEntry* CachedOrder() {
  const VarCacheEntry* cached = EngineVariables().working.At(Index(SetupVariable::LegacyDeviceOrder));
  return cached != nullptr && cached->HasData() ? cached : nullptr;
}

const BootOptionRecord* SelectedGroup() {
  const BootOptionRecord* selected = EngineBootOptions().selectedLegacyGroup;
  return OptionTableOf(OptionKind::Boot).Contains(selected) ? selected : nullptr;
}

// The selected group's slots in the cached order, as an editable copy of the whole value.
struct SlotEdit {
  VarCacheEntry value;
  LegacyGroupView group;
  size_t slots = 0;  // the devices the option has, never more than the group holds

  uint16_t At(size_t slot) const { return LoadU16(value.View(), group.EntriesAt() + slot * kLegacyEntrySize); }
  void Set(size_t slot, uint16_t entry) { StoreU16(value.Span(), group.EntriesAt() + slot * kLegacyEntrySize, entry); }
  std::optional<size_t> SlotOf(uint16_t entry) const {
    for (size_t s = 0; s < slots; ++s)
      if (At(s) == entry) return s;
    return std::nullopt;
  }
  // Slot `slot` of the variable's byte `offset`, when it lies in the group.
  std::optional<size_t> SlotAt(uint32_t offset) const {
    if (offset < group.EntriesAt() || (offset - group.EntriesAt()) % kLegacyEntrySize != 0) return std::nullopt;
    const size_t slot = (offset - group.EntriesAt()) / kLegacyEntrySize;
    return slot < slots ? std::optional<size_t>(slot) : std::nullopt;
  }
  // The entries after `from` move up one slot up to `until` (exclusive).
  void MoveUp(size_t from, size_t until) {
    for (size_t s = from; s + 1 < until; ++s) Set(s, At(s + 1));
  }
};

std::optional<SlotEdit> SelectedSlots() {
  const VarCacheEntry* cached = CachedOrder();
  const BootOptionRecord* option = SelectedGroup();
  if (cached == nullptr || option == nullptr) return std::nullopt;
  const auto group = OptionGroup(cached->View(), *option);
  if (!group) return std::nullopt;
  auto copy = cached->Clone();
  if (!copy) return std::nullopt;
  return SlotEdit{std::move(*copy), *group, std::min<size_t>(option->legacyDeviceCount, group->EntryCount())};
}

}  // namespace

void LegacyGroupSelect(uint16_t n) {
  BootOptionTables& tables = EngineBootOptions();
  uint16_t seen = 0;
  for (const BootOptionRecord& option : tables.boot) {
    if (option.IsHidden() || !option.IsBbs()) continue;
    if (seen++ == n) {
      tables.selectedLegacyGroup = &option;
      return;
    }
  }
}

std::optional<std::u16string> LegacyGroupDisplayName(const BootOptionRecord& option) {
  const VarCacheEntry* cached = CachedOrder();
  if (cached == nullptr) return std::nullopt;
  const auto group = OptionGroup(cached->View(), option);
  if (!group) return std::nullopt;
  if (group->EntryCount() == 0) return option.description;
  const uint16_t first = LoadU16(cached->View(), group->EntriesAt());
  if (first == EngineBootOptions().bootPlaceholder) return std::u16string(kDisabledGroupName);
  for (const LegacyDeviceEntry& device : option.legacyDevices)
    if (device.bbsIndex == first) return device.name;
  return option.description;
}

std::optional<VarCacheEntry> LegacyDevOrderSlotSet(uint16_t value, uint32_t offset) {
  auto edit = SelectedSlots();
  if (!edit) return std::nullopt;
  const auto slot = edit->SlotAt(offset);
  if (!slot) return std::nullopt;
  const uint16_t placeholder = EngineBootOptions().bootPlaceholder;
  const uint16_t current = edit->At(*slot);
  if (value == current) return std::move(edit->value);

  if (value == placeholder) {
    // The device is disabled: the ones after it close up, and the last slot is disabled.
    edit->MoveUp(*slot, edit->slots);
    edit->Set(edit->slots - 1, placeholder);
  } else if (current == placeholder) {
    // A disabled slot gets a device: it becomes the last enabled device.
    if (const auto from = edit->SlotOf(value)) {
      size_t firstDisabled = *from + 1;
      while (firstDisabled < edit->slots && edit->At(firstDisabled) != placeholder) ++firstDisabled;
      edit->MoveUp(*from, firstDisabled);
      edit->Set(firstDisabled - 1, value);
    } else if (const auto free = edit->SlotOf(placeholder)) {
      edit->Set(*free, value);
    }
  } else {
    const auto other = edit->SlotOf(value);
    edit->Set(*slot, value);
    if (other) edit->Set(*other, current);
  }
  return std::move(edit->value);
}

std::optional<uint16_t> LegacyDevOrderNeighbour(uint32_t offset, bool up) {
  const auto edit = SelectedSlots();
  if (!edit) return std::nullopt;
  const auto slot = edit->SlotAt(offset);
  if (!slot) return std::nullopt;
  const uint16_t placeholder = EngineBootOptions().bootPlaceholder;
  const uint16_t own = edit->At(*slot);
  if (own == placeholder) return placeholder;
  if (up) return edit->At(*slot == 0 ? 0 : *slot - 1);
  if (*slot + 1 < edit->slots && edit->At(*slot + 1) != placeholder) return edit->At(*slot + 1);
  return own;
}

std::optional<std::vector<uint8_t>> BbsDevicePath(uint16_t bbsIndex) {
  auto table = BbsTable::Get();
  if (!table) return std::nullopt;
  const efi::Handle device = table->DeviceHandle(bbsIndex);
  if (device == nullptr) return std::nullopt;
  auto path = fw::HandleProtocol<efi::DevicePathProtocol>(device, efi::kDevicePathProtocolGuid);
  if (!path) return std::nullopt;
  auto view = fw::DevicePathView::Of(*path);
  if (!view) return std::nullopt;
  return std::vector<uint8_t>(view->WithEnd().begin(), view->WithEnd().end());
}

void LegacyOrderLink() {
  LegacyOrderLinks& links = EngineLegacyOrderLinks();
  links.slotSet = LegacyDevOrderSlotSet;
  links.fromDefaults = LegacyDevOrderFromDefaults;
  links.defaultsNormalize = LegacyDevOrderDefaultsNormalize;
  links.bbsDevicePath = BbsDevicePath;

  BootNeighbours& neighbours = EngineBootNeighbours();
  neighbours.legacyDevOrderRebuild = LegacyDevOrderRebuild;
  neighbours.bbsPrioritiesFromList = BbsPrioritiesFromList;
  neighbours.bbsPrioritiesForDevice = BbsPrioritiesForDevice;
  neighbours.legacyGroupDisplayName = LegacyGroupDisplayName;
  neighbours.driveSizeLabel = DriveSizeLabel;
}

}  // namespace vorn::engine
