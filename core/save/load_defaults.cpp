#include "core/save/load_defaults.h"

#include <algorithm>
#include <cstring>

#include "core/boot/legacy_order.h"
#include "core/defaults/form_controls.h"
#include "core/hooks/hook_table.h"
#include "core/save/legacy_selection.h"
#include "core/save/save_signals.h"
#include "core/util/events.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "forms/records/ifr_accessors.h"

namespace vorn::engine {
namespace {

// The width of the question's value in its variable; an ordered list's is its record's.
uint16_t DefaultWidth(const ControlRecord& control) {
  if (control.Type() == EngineControlType::OrderedList) return control.valueSize;
  return IfrGetStorageWidth(ControlOpcode(control));
}

void LoadOptionOrder(OptionKind kind, uint32_t index, Bytes defaultOrder) {
  VarCacheEntry* entry = EngineVariables().working.At(index);
  if (entry == nullptr) return;
  const std::vector<uint16_t> order = ReconcileDefaultOrder(OptionTableOf(kind), defaultOrder);
  if (auto value = VarCacheEntry::CopyOf(AsBytes(order.data(), order.size() * sizeof(uint16_t))))
    *entry = std::move(*value);
}

void LoadLegacyOrder(Bytes defaultOrder) {
  VarCacheEntry* entry = EngineVariables().working.At(Index(SetupVariable::LegacyDeviceOrder));
  const auto fromDefaults = EngineLegacyOrderLinks().fromDefaults;
  if (entry != nullptr && fromDefaults != nullptr) static_cast<void>(fromDefaults(*entry, defaultOrder));
}

void LoadControlDefault(ControlRecord& control, const VarCacheArray& defaults) {
  // A driver that gives its own standard default has set it already.
  if ((control.flags & control_flag::kInteractive) != 0 && FormStandardDefault(control) != status::kUnsupported) return;
  if ((control.flags & control_flag::kExpressionDefault) != 0) return;
  const uint32_t index = control.variableIndex;
  const VarCacheEntry* value = defaults.At(index);
  if (value == nullptr || !value->HasData()) return;
  const uint16_t width = DefaultWidth(control);
  const uint16_t offset = IfrGetVarOffset(control);
  if (width == 0 || offset == kNoVarOffset || size_t{offset} + width > value->Size()) return;
  if (KeepsValueOnDefaults(index)) return;

  switch (SetupVariable(index)) {
    case SetupVariable::BootOrder: return LoadOptionOrder(OptionKind::Boot, index, value->View());
    case SetupVariable::DriverOrder: return LoadOptionOrder(OptionKind::Driver, index, value->View());
    case SetupVariable::LegacyDeviceOrder: return LoadLegacyOrder(value->View());
    default:
      // Written within the default's bytes; the working value grows to hold them when shorter.
      static_cast<void>(VarBufferWrite(EngineVariables().working, index, offset, value->View().subspan(offset, width)));
  }
}

}  // namespace

bool KeepsValueOnDefaults(uint32_t index) {
  switch (index) {
    case Index(SetupVariable::PlatformLanguage):
    case Index(SetupVariable::UserDefaults):
    case Index(SetupVariable::DriveSecurity):
    case Index(SetupVariable::BootOptionDelete):
    case 10:
    case 13:
    case Index(SetupVariable::LegacyGroupDeviceCount):
    case 24:
    case Index(SetupVariable::DriverOptionDelete):
    // The counts of the machine's options, which the boot lists are expanded by: a default of
    // them would empty the lists until the next start.
    case Index(SetupVariable::BootOptionCount):
    case Index(SetupVariable::BootNowCount):
    case Index(SetupVariable::DriverOptionCount): return true;
    default: return false;
  }
}

std::vector<uint16_t> ReconcileDefaultOrder(const OptionTable& table, Bytes defaultOrder) {
  std::vector<uint16_t> order;
  order.reserve(table.records.size());
  const auto listed = [&order](uint16_t number) {
    return std::find(order.begin(), order.end(), number) != order.end();
  };
  for (size_t at = 0; at + sizeof(uint16_t) <= defaultOrder.size(); at += sizeof(uint16_t)) {
    uint16_t number;
    std::memcpy(&number, defaultOrder.data() + at, sizeof number);
    const BootOptionRecord* record = table.Find(number);
    if (record != nullptr && !record->IsHidden() && !listed(number)) order.push_back(number);
  }
  size_t hidden = 0;
  for (const BootOptionRecord& record : table.records) hidden += record.IsHidden() ? 1 : 0;
  order.resize(table.records.size() - hidden, table.placeholder);
  for (const BootOptionRecord& record : table.records)
    if (record.IsHidden()) order.push_back(record.number);
  return order;
}

bool LoadDefaultValues(const VarCacheArray& defaults, const ConfirmationBox* message) {
  if (message != nullptr && !FormConfirm(*message)) return false;
  VariableCacheState& state = EngineVariables();
  state.loadingDefaultsFlag = true;
  const auto legacyGroup = SelectedLegacyGroupNumber();

  ForEachFormControl([&](uint32_t, ControlRecord& control) { LoadControlDefault(control, defaults); });

  SignalProtocolGuid(kAfterDefaultsSignal);
  state.loadingDefaultsFlag = false;
  LegacyGroupReselect(legacyGroup);
  state.setupChangedFlag = true;
  HookDispatch(HookId::HOOK_DEFAULTS_AFTER, HookStub);
  return true;
}

void LoadDefaultValuesHook(uintptr_t defaults, uintptr_t message) {
  if (defaults == 0) return;
  (void)LoadDefaultValues(*reinterpret_cast<const VarCacheArray*>(defaults),
                          reinterpret_cast<const ConfirmationBox*>(message));
}

}  // namespace vorn::engine
