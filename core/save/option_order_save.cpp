#include "core/save/option_order_save.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/boot/option_delete.h"
#include "core/save/save_signals.h"
#include "core/util/events.h"
#include "platform/base/format.h"
#include "platform/services/load_option.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::engine {
namespace {

constexpr uint32_t kOptionAttributes = 7;  // non-volatile, boot-service and runtime access

struct OrderNames {
  std::u16string_view optionFormat;
  const char16_t* order;
};
OrderNames NamesOf(OptionKind kind) {
  return kind == OptionKind::Boot ? OrderNames{u"Boot%04X", u"BootOrder"} : OrderNames{u"Driver%04X", u"DriverOrder"};
}

// Keeps the first failure of several writes.
void Note(Result<void>& outcome, Result<void> step) {
  if (outcome && !step) outcome = step;
}

// Slots the cached order lacks count as disabled.
std::vector<uint16_t> OrderCopy(Bytes cached, size_t count, uint16_t placeholder) {
  std::vector<uint16_t> order(count, placeholder);
  const size_t copied = std::min(cached.size(), count * sizeof(uint16_t));
  if (copied != 0) std::memcpy(order.data(), cached.data(), copied);
  return order;
}

void SetActiveFromOrder(const OptionTable& table, const std::vector<uint16_t>& order) {
  for (BootOptionRecord& record : table.records)
    if (!record.IsHidden()) record.attributes &= ~fw::load_option_attribute::kActive;
  for (uint16_t number : order) {
    BootOptionRecord* record = table.Find(number);
    if (record != nullptr && !record->IsHidden()) record->attributes |= fw::load_option_attribute::kActive;
  }
}

// The load option's first u32 is its attributes; an option variable that is gone or too short is
// left, but one that could not be read (no memory for it) fails the save rather than drop the change.
Result<void> WriteOptionAttributes(std::u16string_view format, const BootOptionRecord& record) {
  const std::u16string name = WideFormat(format, uint64_t(record.number));
  auto option = fw::VariableReadAlloc(name.c_str(), efi::kGlobalVariableGuid);
  if (!option) return option.status() == status::kNotFound ? Ok() : Fail(option.status());
  if (option->size < sizeof record.attributes) return Ok();
  std::memcpy(option->data.get(), &record.attributes, sizeof record.attributes);
  return fw::VariableWrite(name.c_str(), efi::kGlobalVariableGuid, kOptionAttributes, option->bytes());
}

void FillDisabledSlots(const OptionTable& table, std::vector<uint16_t>& order) {
  size_t cursor = 0;
  for (uint16_t& entry : order) {
    if (entry != table.placeholder) continue;
    while (cursor < table.records.size() && (table.records[cursor].IsActive() || table.records[cursor].IsHidden()))
      ++cursor;
    if (cursor == table.records.size()) return;
    entry = table.records[cursor++].number;
  }
}

bool DiffersFromStored(const char16_t* name, Bytes order) {
  auto stored = fw::VariableReadAlloc(name, efi::kGlobalVariableGuid);
  if (!stored) return true;
  return stored->size != order.size() || std::memcmp(stored->data.get(), order.data(), order.size()) != 0;
}

}  // namespace

Result<void> SaveOptionOrder(OptionKind kind, Bytes cachedOrder) {
  const OptionTable table = OptionTableOf(kind);
  const OrderNames names = NamesOf(kind);
  std::vector<uint16_t> order = OrderCopy(cachedOrder, table.records.size(), table.placeholder);
  SetActiveFromOrder(table, order);

  Result<void> outcome = Ok();
  for (const BootOptionRecord& record : table.records) Note(outcome, WriteOptionAttributes(names.optionFormat, record));
  FillDisabledSlots(table, order);

  const Bytes bytes = AsBytes(order.data(), order.size() * sizeof(uint16_t));
  if (kind == OptionKind::Boot && DiffersFromStored(names.order, bytes)) SignalProtocolGuid(kBootOrderChangedSignal);
  const Result<void> orderWritten = fw::VariableWrite(names.order, efi::kGlobalVariableGuid, kOptionAttributes, bytes);
  Note(outcome, orderWritten);
  // Options deleted in setup go from storage only with the order that no longer names them: while
  // the stored order still does, they stay, and the next save deletes them.
  if (orderWritten) OptionDeletionsSave(kind);
  return outcome;
}

}  // namespace vorn::engine
