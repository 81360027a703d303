#include "core/save/legacy_selection.h"

#include "core/boot/boot_options.h"
#include "core/boot/legacy_device_order.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"

namespace vorn::engine {

std::optional<uint16_t> SelectedLegacyGroupNumber() {
  const BootOptionTables& options = EngineBootOptions();
  if (!OptionTableOf(OptionKind::Boot).Contains(options.selectedLegacyGroup)) return std::nullopt;
  return options.selectedLegacyGroup->number;
}

namespace {

void DeviceCountCache(const BootOptionRecord& group) {
  const uint16_t devices = group.legacyDeviceCount;
  static_cast<void>(
      VarCacheSetValue(Index(SetupVariable::LegacyGroupDeviceCount), 0, AsBytes(&devices, sizeof devices)));
}

}  // namespace

void LegacyGroupReselect(std::optional<uint16_t> number) {
  BootOptionTables& options = EngineBootOptions();
  const BootOptionRecord* record = number ? BootOptionFind(*number) : nullptr;
  options.selectedLegacyGroup = record;
  if (record != nullptr) DeviceCountCache(*record);
}

void LegacyGroupShow(uint16_t n) {
  LegacyGroupSelect(n);
  const BootOptionRecord* selected = EngineBootOptions().selectedLegacyGroup;
  if (OptionTableOf(OptionKind::Boot).Contains(selected)) DeviceCountCache(*selected);
}

}  // namespace vorn::engine
