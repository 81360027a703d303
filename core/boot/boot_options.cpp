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
#include "platform/services/pool_room.h"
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
// EFI_OUT_OF_RESOURCES when the record or the table's growth finds no pool.
Result<void> LoadOption(OptionKind kind, uint16_t number, const efi::Char16* name) {
  auto& table = EngineBootOptions().Table(kind);
  if (OptionFind(kind, number) != nullptr) return Ok();  // the same number in another case
  auto value = fw::VariableReadAlloc(name, efi::kGlobalVariableGuid);
  // An option left out for want of pool would drop out of the rebuilt order: that is an error.
  if (!value) return value.status() == status::kOutOfResources ? Fail(status::kOutOfResources) : Ok();
  // The record copies what the variable holds: as many bytes as it has, from outside.
  TRY(fw::PoolRoomFor(value->size));
  auto record = BootOptionRecordFrom(number, value->bytes());
  if (!record) {
    TraceDebugMessage(trace_level::kInfo, "Vorn setup: %s skipped, its load option is malformed\n", name);
    return Ok();
  }
  if (kind == OptionKind::Boot) {
    if (auto label = EngineBootNeighbours().driveSizeLabel(record->PathPointer()))
      record->description = TrimTrailingBlanks(std::move(record->description)) + *label;
  }
  if (table.size() == table.capacity()) TRY(fw::ReserveOrFail(table, table.size() + kTableGrowth));
  table.push_back(std::move(*record));
  return Ok();
}

Result<void> LoadByName(const efi::Char16* name) {
  if (const auto number = OptionNumberOf(name, Prefix(OptionKind::Boot)))
    return LoadOption(OptionKind::Boot, *number, name);
  if (const auto driver = OptionNumberOf(name, Prefix(OptionKind::Driver)))
    return LoadOption(OptionKind::Driver, *driver, name);
  if (IsKeyOptionName(name)) return KeyOptionAdd(name);
  return Ok();
}

// A table gives back what it grew beyond its records, when the pool has room for the copy.
template <typename T>
void ShrinkIfRoom(std::vector<T>& table) {
  if (table.capacity() > table.size() && fw::PoolRoomFor(table.size() * sizeof(T))) table.shrink_to_fit();
}

uint16_t FreePlaceholder(const std::vector<BootOptionRecord>& table) {
  uint16_t candidate = BootOptionTables::kNoPlaceholder;
  auto used = [&](uint16_t number) {
    return std::any_of(table.begin(), table.end(), [&](const BootOptionRecord& r) { return r.number == number; });
  };
  while (used(candidate) && candidate != 0) --candidate;
  return candidate;
}

// An absent order is empty; one that finds no pool is an error, so that no rebuild drops it.
Result<std::vector<uint16_t>> ReadStoredOrder(const efi::Char16* name) {
  auto value = fw::VariableReadAlloc(name, efi::kGlobalVariableGuid);
  if (!value) {
    if (value.status() == status::kOutOfResources) return Fail(status::kOutOfResources);
    return std::vector<uint16_t>();
  }
  std::vector<uint16_t> order;
  TRY(fw::ReserveOrFail(order, value->size / sizeof(uint16_t)));
  order.resize(value->size / sizeof(uint16_t));
  if (!order.empty()) std::memcpy(order.data(), value->data.get(), order.size() * sizeof(uint16_t));
  return order;
}

void WriteU16(const efi::Char16* name, const efi::Guid& vendor, uint16_t value) {
  fw::Runtime().SetVariable(name, &vendor, kCountAttributes, sizeof value, &value);
}

// Listed active options in their listed order, then the other active ones, then the inactive
// ones, each option once; hidden ones last.
Result<std::vector<uint16_t>> RebuiltOrder(OptionKind kind, const efi::Char16* name) {
  const std::vector<uint16_t> stored = TRY(ReadStoredOrder(name));
  const auto& table = EngineBootOptions().Table(kind);
  std::vector<uint16_t> order;
  TRY(fw::ReserveOrFail(order, table.size()));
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
  Result<void> loaded = Ok();
  if (fastBoot) {
    // Only the first option of the order is wanted, and nothing is rewritten.
    const auto order = CachedOrder(SetupVariable::BootOrder, true);
    if (order && !order->empty()) {
      const auto name = OptionVariableName(OptionKind::Boot, order->front());
      loaded = LoadByName(name.c_str());
    }
  } else {
    fw::ForEachVariableName([&loaded](const efi::Char16* name, const efi::Guid& vendor) {
      if (loaded && vendor == efi::kGlobalVariableGuid) loaded = LoadByName(name);
    });
  }

  tables.bootPlaceholder = FreePlaceholder(tables.boot);
  tables.driverPlaceholder = FreePlaceholder(tables.driver);
  // Out of pool: the records built so far stay, and no order is rewritten from a partial table.
  if (!loaded) {
    TraceDebugMessage(trace_level::kError, "Vorn setup: out of pool loading the boot options, orders kept\n");
    return loaded;
  }
  ShrinkIfRoom(tables.boot);
  ShrinkIfRoom(tables.driver);
  ShrinkIfRoom(EngineKeyOptions());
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
  const auto order = RebuiltOrder(OptionKind::Boot, u"BootOrder");
  if (!order) return;  // without pool for the list the stored order stays as it is
  WriteOrder(u"BootOrder", *order);
  // The legacy order drops the BBS options without a group and writes "BootOrder" again.
  EngineBootNeighbours().legacyDevOrderRebuild();
  RefreshCached(SetupVariable::BootOrder);
  RefreshCached(SetupVariable::LegacyDeviceOrder);
  WriteU16(u"BootManager", kBootManagerGuid, uint16_t(EngineBootOptions().boot.size()));
  WriteU16(u"BootNowCount", kBootNowCountGuid, BootNowEntryCount());
}

void DriverOrderRebuild() {
  const auto order = RebuiltOrder(OptionKind::Driver, u"DriverOrder");
  if (!order) return;  // writes nothing when the list cannot be allocated
  WriteOrder(u"DriverOrder", *order);
  WriteU16(u"DriverManager", kDriverManagerGuid, uint16_t(EngineBootOptions().driver.size()));
  RefreshCached(SetupVariable::DriverOrder);
}

std::u16string OptionVariableName(OptionKind kind, uint16_t number) { return fw::LoadOptionName(Prefix(kind), number); }

}  // namespace vorn::engine
