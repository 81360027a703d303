#include "core/boot/boot_now.h"

#include <algorithm>
#include <span>
#include <vector>

#include "core/boot/boot_device.h"
#include "core/boot/boot_neighbours.h"
#include "core/boot/boot_options.h"
#include "core/boot/boot_variables.h"
#include "core/boot/legacy_groups.h"
#include "core/boot/legacy_order_parts.h"
#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/hii/languages.h"
#include "core/hooks/hook_table.h"
#include "core/post/boot_flow.h"
#include "core/post/post_flow.h"
#include "core/save/legacy_order_save.h"
#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/protocols/post_services.h"
#include "resources/string_tokens.h"

namespace vorn::engine {
namespace {

constexpr uint32_t kBootCurrentAttributes =
    efi::variable_attribute::kBootServiceAccess | efi::variable_attribute::kRuntimeAccess;
constexpr const efi::Guid& kBootFlowGuid = vorn::engine::kBootFlowVariableGuid;
// A menu item with this text is hidden by the POST menu.
constexpr efi::StringId kHiddenMenuItem = 1;

uint16_t EntriesOf(const BootOptionRecord& option) { return option.IsBbs() ? option.legacyDeviceCount : 1; }

// The options in the order the entries are counted in; nothing in boot order without a cached
// "BootOrder".
std::optional<std::vector<BootOptionRecord*>> WalkOrder(bool inBootOrder) {
  auto& table = EngineBootOptions().boot;
  std::vector<BootOptionRecord*> walk;
  if (!inBootOrder) {
    for (auto& option : table) walk.push_back(&option);
    return walk;
  }
  auto order = CachedOrder(SetupVariable::BootOrder);
  if (!order) return std::nullopt;
  const uint16_t placeholder = EngineBootOptions().bootPlaceholder;
  // From the first disabled slot on, the slots take the options the order does not list.
  std::vector<uint16_t> unlisted;
  for (const auto& option : table)
    if (std::find(order->begin(), order->end(), option.number) == order->end()) unlisted.push_back(option.number);
  const auto firstDisabled = std::find(order->begin(), order->end(), placeholder);
  for (auto slot = firstDisabled; slot != order->end() && !unlisted.empty(); ++slot) {
    *slot = unlisted.front();
    unlisted.erase(unlisted.begin());
  }
  for (uint16_t number : *order) {
    BootOptionRecord* option = BootOptionFind(number);
    if (option == nullptr) break;
    walk.push_back(option);
  }
  return walk;
}

// A group of the cached "LegacyDevOrder": its entries; nothing when no whole group is at the
// option's place.
std::optional<std::vector<uint16_t>> CachedGroup(const BootOptionRecord& option) {
  const auto value = CachedLegacyDevOrder();
  if (!value) return std::nullopt;
  const Bytes order(value->data(), value->size());
  const auto group = LegacyGroupAt(order, option.legacyGroupOffset);
  if (!group) return std::nullopt;
  return GroupEntries(order, *group);
}

// The chosen legacy device goes to the front of its group in the stored "LegacyDevOrder", enabled,
// so that it stays the group's first choice; the others keep their order behind it.
void LegacyDeviceMoveFirst(const BootOptionRecord& option, size_t device) {
  if (device >= option.legacyDevices.size()) return;
  auto stored = StoredLegacyDevOrder();
  if (!stored) return;
  const MutableBytes order(stored->data.get(), stored->size);
  const auto group = LegacyGroupAt(order, option.legacyGroupOffset);
  if (!group) return;
  const uint16_t chosen = option.legacyDevices[device].bbsIndex;
  std::vector<uint16_t> entries = GroupEntries(order, *group);
  const auto at = std::find_if(entries.begin(), entries.end(), [&](uint16_t e) { return EntryBbsIndex(e) == chosen; });
  if (at == entries.end() || (at == entries.begin() && *at == chosen)) return;
  entries.erase(at);
  entries.insert(entries.begin(), chosen);
  for (size_t i = 0; i < entries.size(); ++i) StoreU16(order, group->EntriesAt() + i * kLegacyEntrySize, entries[i]);
  fw::Runtime().SetVariable(u"LegacyDevOrder", &kLegacyDevOrderGuid, stored->attributes, stored->size,
                            stored->data.get());
}

void WriteBootCurrent(uint16_t number) {
  fw::Runtime().SetVariable(u"BootCurrent", &efi::kGlobalVariableGuid, kBootCurrentAttributes, sizeof number, &number);
}

void DeleteBootCurrent() {
  fw::Runtime().SetVariable(u"BootCurrent", &efi::kGlobalVariableGuid, kBootCurrentAttributes, 0, nullptr);
}

}  // namespace

std::optional<BootNowEntry> BootNowEntryFind(uint64_t n, bool inBootOrder) {
  const auto walk = WalkOrder(inBootOrder);
  if (!walk) return std::nullopt;
  uint64_t first = 0;
  for (BootOptionRecord* option : *walk) {
    const uint16_t entries = EntriesOf(*option);
    if (n < first + entries) return BootNowEntry{option, size_t(n - first)};
    first += entries;
  }
  return std::nullopt;
}

std::optional<std::u16string> BootNowEntryName(uint64_t n, bool inBootOrder) {
  const auto entry = BootNowEntryFind(n, inBootOrder);
  if (!entry || entry->option->IsHidden()) return std::nullopt;
  const BootOptionRecord& option = *entry->option;
  if (option.IsBbs()) {
    if (entry->device >= option.legacyDevices.size()) return std::nullopt;
    return option.legacyDevices[entry->device].name;
  }
  return option.description;
}

bool BootOptionIsDisabled(const BootOptionRecord& option, DisabledMode mode) {
  if (mode == DisabledMode::ActiveBit) return !option.IsActive();
  const auto order = CachedOrder(SetupVariable::BootOrder);
  if (!order) return true;
  const size_t enabled = std::min(order->size(), EngineBootOptions().boot.size());
  return std::find(order->begin(), order->begin() + enabled, option.number) == order->begin() + enabled;
}

bool LegacyDeviceIsDisabled(const BootOptionRecord& option, uint64_t device, DisabledMode mode) {
  if (BootOptionIsDisabled(option, mode)) return true;
  const auto group = CachedGroup(option);
  if (!group) return true;
  if (mode == DisabledMode::ActiveBit)
    return device >= group->size() || (*group)[device] == EngineBootOptions().bootPlaceholder;
  if (device >= option.legacyDevices.size()) return true;
  const size_t slots = std::min<size_t>(group->size(), option.legacyDeviceCount);
  const uint16_t bbsIndex = option.legacyDevices[device].bbsIndex;
  return std::find(group->begin(), group->begin() + slots, bbsIndex) == group->begin() + slots;
}

bool BootNowEntryIsDisabled(uint64_t n, bool inBootOrder, DisabledMode mode) {
  if (inBootOrder && !CachedOrder(SetupVariable::BootOrder)) return true;
  const auto entry = BootNowEntryFind(n, inBootOrder);
  if (!entry) return false;
  if (entry->option->IsBbs()) return LegacyDeviceIsDisabled(*entry->option, entry->device, mode);
  return BootOptionIsDisabled(*entry->option, mode);
}

efi::Status BootNowEntryBoot(uint64_t n, bool moveFirst) {
  HookDispatch(HookId::HOOK_BOOT_NOW_BEFORE, HookStub);
  if (EngineBootOptions().boot.empty()) return status::kNotFound;
  const auto entry = BootNowEntryFind(n, false);
  if (!entry) return status::kOutOfResources;
  const BootOptionRecord& option = *entry->option;
  if (moveFirst && option.IsBbs()) LegacyDeviceMoveFirst(option, entry->device);
  if (option.IsBbs() && efi::IsError(EngineBootNeighbours().bbsPrioritiesForDevice(option, entry->device)))
    return status::kUnsupported;

  WriteBootCurrent(option.number);
  efi::Handle marker = nullptr;
  const bool marked = !efi::IsError(
      fw::Boot().InstallProtocolInterface(&marker, &kBootNowBootingGuid, efi::InterfaceType::Native, nullptr));
  // The record may go while the image runs: the boot works on copies.
  const std::vector<uint8_t> path = option.devicePath;
  const std::vector<uint8_t> data = option.optionalData;
  const efi::Status status = BootDevicePath(reinterpret_cast<const efi::DevicePathProtocol*>(path.data()),
                                            Bytes(data.data(), data.size()), true);
  if (marked) fw::Boot().UninstallProtocolInterface(marker, &kBootNowBootingGuid, nullptr);
  DeleteBootCurrent();
  return status;
}

BootMenuSelection& EngineBootMenuSelection() {
  static BootMenuSelection selection;
  return selection;
}

void BootMenuHookShow() {
  auto services = fw::LocateProtocol<efi::PostServicesProtocol>(efi::kPostServicesProtocolGuid);
  if (!services) return;
  const BootNeighbours& neighbours = EngineBootNeighbours();
  neighbours.screenClearAll();
  neighbours.screenLayoutInit();

  const uint16_t count = BootNowEntryCount();
  const auto languages = HiiPackageLanguageList(EnginePackage());
  std::vector<efi::PostMenuItem> items(size_t(count) + 1);
  for (uint16_t i = 0; i < count; ++i) {
    items[i].textToken = kHiddenMenuItem;
    items[i].kind = efi::post_menu_kind::kOrdinary;
    if (BootNowEntryIsDisabled(i, false, DisabledMode::ActiveBit)) continue;
    const auto name = BootNowEntryName(i, false);
    if (!name) continue;
    const efi::StringId token = HiiAddStringAllLanguages(EnginePackage(), *name, languages);
    if (token != kNoStringToken) items[i].textToken = token;
  }
  items[count].textToken = strings::kEnterSetup;

  BootMenuSelection& selection = EngineBootMenuSelection();
  selection.entry = 0;
  uint16_t chosen = 0;
  const efi::Status shown = (*services)->PostShowMenu(nullptr, strings::kBootMenuTitle, strings::kBootMenuLegend,
                                                      items.data(), uint16_t(items.size()), &chosen);
  if (shown == status::kAborted) {
    HookDispatch(HookId::HOOK_BOOT_START, HookStub);
  } else if (!efi::IsError(shown)) {
    if (chosen == count)
      selection.enterSetup = true;
    else if (chosen < count)
      selection.entry = chosen;
  }

  EnginePostFlow().bootFlowCode = 0;
  const uint32_t flow = 0;
  fw::Runtime().SetVariable(kBootFlowVariableName, &kBootFlowGuid, efi::variable_attribute::kBootServiceAccess,
                            sizeof flow, &flow);
}

}  // namespace vorn::engine
