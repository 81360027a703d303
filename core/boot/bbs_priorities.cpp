// The legacy BIOS's boot priorities before a legacy boot: the devices of the groups to boot get
// increasing numbers in their group order, the others of their options are not to be booted.
#include <algorithm>

#include "core/boot/legacy_bios.h"
#include "core/boot/legacy_device_order.h"
#include "core/boot/legacy_order_parts.h"

namespace vorn::engine {
namespace {

namespace priority = efi::bbs_priority;

// The option's group as stored, up to the devices the option counts.
std::optional<std::vector<uint16_t>> StoredGroupEntries(Bytes stored, const BootOptionRecord& option) {
  const auto group = OptionGroup(stored, option);
  if (!group) return std::nullopt;
  auto entries = GroupEntries(stored, *group);
  if (entries.size() > option.legacyDeviceCount) entries.resize(option.legacyDeviceCount);
  return entries;
}

// Devices of the option that its group does not list as enabled are not booted: a disabled
// entry carries the device's index with its high byte set, so it names no device here.
void UnlistedDevicesExclude(BbsTable& table, const BootOptionRecord& option, const std::vector<uint16_t>& entries) {
  for (const LegacyDeviceEntry& device : option.legacyDevices) {
    const bool listed = std::find(entries.begin(), entries.end(), device.bbsIndex) != entries.end();
    if (!listed) table.SetPriority(device.bbsIndex, priority::kDoNotBoot);
  }
}

void PrioritiesForOption(BbsTable& table, uint16_t& counter, const BootOptionRecord& option) {
  const auto stored = StoredLegacyDevOrder();
  if (!stored) return;
  const auto entries = StoredGroupEntries(stored->bytes(), option);
  if (!entries) return;
  UnlistedDevicesExclude(table, option, *entries);
  for (uint16_t entry : *entries) {
    if (IsDisabledEntry(entry)) continue;
    const uint16_t current = table.Priority(entry);
    if (current == 0 || current == priority::kDoNotBoot) continue;
    table.SetPriority(entry, counter++);
  }
}

void PrioritiesFromBootOrder(BbsTable& table, uint16_t counter) {
  const auto bootOrder = StoredBootOrder();
  const auto stored = StoredLegacyDevOrder();
  if (!bootOrder || !stored) return;
  for (uint16_t number : *bootOrder) {
    const BootOptionRecord* option = BootOptionFind(number);
    if (option == nullptr || !option->IsBbs()) continue;
    const auto entries = StoredGroupEntries(stored->bytes(), *option);
    if (!entries) return;
    UnlistedDevicesExclude(table, *option, *entries);
    for (uint16_t entry : *entries)
      if (!IsDisabledEntry(entry) && table.Priority(entry) == priority::kUnprioritized)
        table.SetPriority(entry, counter++);
  }
}

}  // namespace

efi::Status BbsPrioritiesFromList(const BootOptionRecord& option, const uint16_t* list, size_t count) {
  auto table = BbsTable::Get();
  if (!table) return table.status();
  table->ResetPriorities();
  uint16_t counter = 0;
  if (list == nullptr) {
    PrioritiesForOption(*table, counter, option);
    return status::kSuccess;
  }
  for (size_t i = 0; i < count; ++i) {
    const BootOptionRecord* listed = BootOptionFind(list[i]);
    if (listed != nullptr && listed->IsBbs()) PrioritiesForOption(*table, counter, *listed);
  }
  return status::kSuccess;
}

efi::Status BbsPrioritiesForDevice(const BootOptionRecord& option, size_t device) {
  auto table = BbsTable::Get();
  if (!table) return table.status();
  table->ResetPriorities();
  if (device < option.legacyDevices.size()) table->SetPriority(option.legacyDevices[device].bbsIndex, 0);
  PrioritiesFromBootOrder(*table, 1);
  return status::kSuccess;
}

}  // namespace vorn::engine
