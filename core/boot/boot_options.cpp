#include "core/boot/boot_options.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/boot/boot_neighbours.h"
#include "core/boot/boot_variables.h"
#include "core/boot/key_options.h"
#include "core/boot/option_lists.h"
#include "core/boot/option_names.h"
#include "core/post/boot_flow.h"
#include "core/trace/trace.h"
#include "platform/services/load_option.h"
#include "platform/services/unicode_collation.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::engine {
namespace {

using fw::load_option_attribute::kActive;
using fw::load_option_attribute::kHidden;

constexpr uint32_t kOrderAttributes = efi::variable_attribute::kNonVolatile |
                                      efi::variable_attribute::kBootServiceAccess |
                                      efi::variable_attribute::kRuntimeAccess;
constexpr uint32_t kCountAttributes = efi::variable_attribute::kBootServiceAccess;
// Tables grow by this many records, as the firmware's own boot manager grows them.
constexpr size_t kTableGrowth = 10;

constexpr const efi::Guid& kBootFlowGuid = vorn::engine::kBootFlowVariableGuid;
constexpr const efi::Guid& kBootManagerGuid = efi::kBootManagerStoreGuid;
constexpr const efi::Guid& kDriverManagerGuid = efi::kDriverManagerStoreGuid;
constexpr const efi::Guid& kBootNowCountGuid = efi::kBootNowCountStoreGuid;

std::u16string_view Prefix(OptionKind kind) { return kind == OptionKind::Boot ? u"Boot" : u"Driver"; }

bool IsFastBoot() {
  auto flow = fw::VariableReadAlloc(kBootFlowVariableName, kBootFlowGuid);
  if (!flow) return false;
  ByteReader in(flow->bytes());
  return in.U32().value_or(0) == kBootFlowFastBoot;
}

std::u16string TrimTrailingBlanks(std::u16string text) {
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

// Reads one option variable into its table; a variable that is absent or malformed is skipped.
void LoadOption(OptionKind kind, uint16_t number, const efi::Char16* name) {
  auto& table = EngineBootOptions().Table(kind);
  if (OptionFind(kind, number) != nullptr) return;  // the same number in another case
  auto value = fw::VariableReadAlloc(name, efi::kGlobalVariableGuid);
  if (!value) return;
  auto record = BootOptionRecordFrom(number, value->bytes());
  if (!record) {
    TraceDebugMessage(trace_level::kInfo, "Vorn setup: %s skipped, its load option is malformed\n", name);
    return;
  }
  if (kind == OptionKind::Boot) {
    if (auto label = EngineBootNeighbours().driveSizeLabel(record->PathPointer()))
      record->description = TrimTrailingBlanks(std::move(record->description)) + *label;
  }
  if (table.size() == table.capacity()) table.reserve(table.size() + kTableGrowth);
  table.push_back(std::move(*record));
}

void LoadByName(const efi::Char16* name) {
  if (const auto number = OptionNumberOf(name, Prefix(OptionKind::Boot)))
    LoadOption(OptionKind::Boot, *number, name);
  else if (const auto driver = OptionNumberOf(name, Prefix(OptionKind::Driver)))
    LoadOption(OptionKind::Driver, *driver, name);
  else if (IsKeyOptionName(name))
    KeyOptionAdd(name);
}

uint16_t FreePlaceholder(const std::vector<BootOptionRecord>& table) {
  uint16_t candidate = BootOptionTables::kNoPlaceholder;
  auto used = [&](uint16_t number) {
    return std::any_of(table.begin(), table.end(), [&](const BootOptionRecord& r) { return r.number == number; });
  };
  while (used(candidate) && candidate != 0) --candidate;
  return candidate;
}

std::vector<uint16_t> ReadStoredOrder(const efi::Char16* name) {
  auto value = fw::VariableReadAlloc(name, efi::kGlobalVariableGuid);
  if (!value) return {};
  std::vector<uint16_t> order(value->size / sizeof(uint16_t));
  if (!order.empty()) std::memcpy(order.data(), value->data.get(), order.size() * sizeof(uint16_t));
  return order;
}

void WriteU16(const efi::Char16* name, const efi::Guid& vendor, uint16_t value) {
  fw::Runtime().SetVariable(name, &vendor, kCountAttributes, sizeof value, &value);
}

// Listed active options in their listed order, then the other active ones, then the inactive
// ones, each option once; hidden ones last.
std::vector<uint16_t> RebuiltOrder(OptionKind kind, const std::vector<uint16_t>& stored) {
  const auto& table = EngineBootOptions().Table(kind);
  std::vector<uint16_t> order;
  order.reserve(table.size());
  auto listed = [&](uint16_t number) { return std::find(order.begin(), order.end(), number) != order.end(); };
  for (uint16_t number : stored) {
    const BootOptionRecord* option = OptionFind(kind, number);
    if (option != nullptr && option->IsActive() && !listed(number)) order.push_back(number);
  }
  for (const auto& option : table)
    if (option.IsActive() && !listed(option.number)) order.push_back(option.number);
  for (const auto& option : table)
    if (!option.IsActive()) order.push_back(option.number);
  OrderMoveHiddenLast(kind, order);
  return order;
}

void WriteOrder(const efi::Char16* name, const std::vector<uint16_t>& order) {
  fw::Runtime().SetVariable(name, &efi::kGlobalVariableGuid, kOrderAttributes, order.size() * sizeof(uint16_t),
                            order.empty() ? nullptr : order.data());
}

}  // namespace

BootOptionRecord* OptionTable::Find(uint16_t number) const {
  for (BootOptionRecord& record : records)
    if (record.number == number) return &record;
  return nullptr;
}

bool OptionTable::Contains(const BootOptionRecord* record) const {
  const std::less<const BootOptionRecord*> before;
  return record != nullptr && !records.empty() && !before(record, records.data()) &&
         before(record, records.data() + records.size());
}

OptionTable OptionTableOf(OptionKind kind) {
  BootOptionTables& tables = EngineBootOptions();
  return OptionTable{tables.Table(kind), tables.Placeholder(kind)};
}

bool BootOptionRecord::IsActive() const { return (attributes & kActive) != 0; }
bool BootOptionRecord::IsHidden() const { return (attributes & kHidden) != 0; }

fw::DevicePathView BootOptionRecord::Path() const {
  return fw::DevicePathView::Parse(Bytes(devicePath.data(), devicePath.size())).value_or(fw::DevicePathView());
}

bool BootOptionRecord::IsBbs() const {
  const auto first = Path().First();
  return first && first->Is(efi::device_path::kBbs, efi::device_path::kBbsBbs101);
}

BootOptionTables& EngineBootOptions() {
  static BootOptionTables tables;
  return tables;
}

Result<BootOptionRecord> BootOptionRecordFrom(uint16_t number, Bytes loadOption) {
  const fw::LoadOption option = TRY(fw::ParseLoadOption(loadOption));
  BootOptionRecord record;
  record.number = number;
  record.attributes = option.attributes;
  record.description = option.description;
  record.devicePath.assign(option.filePathList.begin(), option.filePathList.end());
  record.optionalData.assign(option.optionalData.begin(), option.optionalData.end());
  return record;
}

Result<void> BootOptionsLoad() {
  BootOptionTables& tables = EngineBootOptions();
  tables = BootOptionTables{};
  OptionListNamesForget();
  TRY(fw::UnicodeCollationLocate());
  EngineKeyOptions().clear();

  const bool fastBoot = IsFastBoot();
  if (fastBoot) {
    // Only the first option of the order is wanted, and nothing is rewritten.
    const auto order = CachedOrder(SetupVariable::BootOrder, true);
    if (order && !order->empty()) {
      const auto name = OptionVariableName(OptionKind::Boot, order->front());
      LoadByName(name.c_str());
    }
  } else {
    fw::ForEachVariableName([](const efi::Char16* name, const efi::Guid& vendor) {
      if (vendor == efi::kGlobalVariableGuid) LoadByName(name);
    });
  }

  tables.bootPlaceholder = FreePlaceholder(tables.boot);
  tables.driverPlaceholder = FreePlaceholder(tables.driver);
  tables.boot.shrink_to_fit();
  tables.driver.shrink_to_fit();
  EngineKeyOptions().shrink_to_fit();
  if (!fastBoot) {
    BootOrderRebuild();
    DriverOrderRebuild();
  }
  return Ok();
}

BootOptionRecord* OptionFind(OptionKind kind, uint16_t number) {
  auto& table = EngineBootOptions().Table(kind);
  const auto found =
      std::find_if(table.begin(), table.end(), [&](const BootOptionRecord& r) { return r.number == number; });
  return found == table.end() ? nullptr : &*found;
}

BootOptionRecord* BootOptionFind(uint16_t number) { return OptionFind(OptionKind::Boot, number); }
BootOptionRecord* DriverOptionFind(uint16_t number) { return OptionFind(OptionKind::Driver, number); }

std::u16string BootOptionDisplayName(const BootOptionRecord& option) {
  if (option.IsBbs()) {
    if (auto name = EngineBootNeighbours().legacyGroupDisplayName(option)) return *name;
  }
  return option.description;
}

uint16_t BootNowEntryCount() {
  size_t count = 0;
  for (const auto& option : EngineBootOptions().boot) count += option.IsBbs() ? option.legacyDeviceCount : 1;
  return uint16_t(std::min<size_t>(count, UINT16_MAX));
}

void OrderMoveHiddenLast(OptionKind kind, std::span<uint16_t> order) {
  auto hidden = [&](uint16_t number) {
    const BootOptionRecord* option = OptionFind(kind, number);
    return option != nullptr && option->IsHidden();
  };
  for (size_t p = 0; p + 1 < order.size(); ++p) {
    if (!hidden(order[p])) continue;
    for (size_t q = p + 1; q < order.size(); ++q) {
      if (!hidden(order[q])) {
        std::swap(order[p], order[q]);
        break;
      }
    }
  }
}

void BootOrderRebuild() {
  const auto order = RebuiltOrder(OptionKind::Boot, ReadStoredOrder(u"BootOrder"));
  WriteOrder(u"BootOrder", order);
  // The legacy order drops the BBS options without a group and writes "BootOrder" again.
  EngineBootNeighbours().legacyDevOrderRebuild();
  RefreshCached(SetupVariable::BootOrder);
  RefreshCached(SetupVariable::LegacyDeviceOrder);
  WriteU16(u"BootManager", kBootManagerGuid, uint16_t(EngineBootOptions().boot.size()));
  WriteU16(u"BootNowCount", kBootNowCountGuid, BootNowEntryCount());
}

void DriverOrderRebuild() {
  const auto order = RebuiltOrder(OptionKind::Driver, ReadStoredOrder(u"DriverOrder"));
  WriteOrder(u"DriverOrder", order);
  WriteU16(u"DriverManager", kDriverManagerGuid, uint16_t(EngineBootOptions().driver.size()));
  RefreshCached(SetupVariable::DriverOrder);
}

std::u16string OptionVariableName(OptionKind kind, uint16_t number) { return fw::LoadOptionName(Prefix(kind), number); }

}  // namespace vorn::engine
