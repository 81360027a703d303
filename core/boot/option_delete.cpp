#include "core/boot/option_delete.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/boot/boot_options.h"
#include "core/boot/boot_variables.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/protocols/post_services.h"

namespace vorn::engine {
namespace {

struct DeletionTexts {
  const char16_t* message;
  SetupVariable order;
  SetupVariable count;
};

DeletionTexts TextsOf(OptionKind kind) {
  if (kind == OptionKind::Boot)
    return {u"Boot Option Deleted Successfully", SetupVariable::BootOrder, SetupVariable::BootOptionCount};
  return {u"Driver Deleted Successfully", SetupVariable::DriverOrder, SetupVariable::DriverOptionCount};
}

efi::Status OptionDelete(OptionKind kind, uint16_t number) {
  auto services = fw::LocateProtocol<efi::PostServicesProtocol>(efi::kPostServicesProtocolGuid);
  if (!services) return services.status();
  BootOptionTables& tables = EngineBootOptions();
  auto& table = tables.Table(kind);
  const auto found =
      std::find_if(table.begin(), table.end(), [&](const BootOptionRecord& r) { return r.number == number; });
  if (found == table.end()) return status::kNotFound;
  if (found->IsBbs()) return status::kAccessDenied;
  const DeletionTexts texts = TextsOf(kind);
  auto order = CachedOrder(texts.order);
  if (!order) return status::kNotFound;

  // The selected legacy group points into the boot table, which the erase shifts.
  const BootOptionRecord* selected = tables.selectedLegacyGroup;
  const std::optional<uint16_t> selectedNumber = kind == OptionKind::Boot && OptionTableOf(kind).Contains(selected)
                                                     ? std::optional(selected->number)
                                                     : std::nullopt;
  tables.deleted.push_back({kind, size_t(found - table.begin()), std::move(*found)});
  table.erase(found);
  if (selectedNumber) tables.selectedLegacyGroup = BootOptionFind(*selectedNumber);
  order->erase(std::remove(order->begin(), order->end(), number), order->end());
  if (order->size() > table.size()) order->resize(table.size());
  OrderMoveHiddenLast(kind, *order);
  ReplaceCachedOrder(texts.order, *order);

  auto counted = SetCachedCount(texts.count, uint16_t(table.size()));
  if (kind == OptionKind::Boot) counted = SetCachedCount(SetupVariable::BootNowCount, BootNowEntryCount());
  if (counted) (*services)->PostShowMessageBox(u"SUCCESS", texts.message, efi::post_box_type::kOk, nullptr);
  return status::kSuccess;
}

}  // namespace

efi::Status BootOptionDelete(uint16_t number) { return OptionDelete(OptionKind::Boot, number); }

efi::Status DriverOptionDelete(uint16_t number) {
  if (EngineBootOptions().driver.empty()) return status::kNotFound;
  return OptionDelete(OptionKind::Driver, number);
}

void OptionDeletionsSave(OptionKind kind) {
  auto& deleted = EngineBootOptions().deleted;
  for (const auto& gone : deleted) {
    if (gone.kind != kind) continue;
    const auto name = OptionVariableName(kind, gone.record.number);
    fw::Runtime().SetVariable(name.c_str(), &efi::kGlobalVariableGuid, 0, 0, nullptr);
  }
  std::erase_if(deleted, [kind](const BootOptionTables::DeletedOption& gone) { return gone.kind == kind; });
}

void OptionDeletionsDiscard() {
  BootOptionTables& tables = EngineBootOptions();
  // The last deletion is undone first, so that every index is the one the option left.
  while (!tables.deleted.empty()) {
    auto& gone = tables.deleted.back();
    auto& table = tables.Table(gone.kind);
    table.insert(table.begin() + std::min(gone.index, table.size()), std::move(gone.record));
    tables.deleted.pop_back();
  }
}

}  // namespace vorn::engine
