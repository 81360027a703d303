#include "pages/events/special_action.h"

#include <optional>
#include <string_view>

#include "core/boot/boot_device.h"
#include "core/boot/boot_now.h"
#include "core/passwords/drive_security.h"
#include "core/post/post_flow.h"
#include "core/save/legacy_selection.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "core/variables/variable_records.h"
#include "forms/health/driver_health.h"
#include "forms/values/question_values.h"
#include "pages/events/boot_scope.h"
#include "pages/front/gui_state.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_walks.h"
#include "resources/string_tokens.h"

namespace vorn::pages {
namespace {

using engine::SpecialKind;
namespace special_flag = engine::special_flag;
using L = FrontEndLinks;

constexpr GuiAction kActions[] = {
    {0x27, &L::jxFlashRun},
    {1, &L::confirmSaveAndExit},
    {2, &L::confirmExitWithoutSaving},
    {9, &L::showSaveSummary},
    {10, &L::confirmResetWithoutSaving},
    {3, &L::confirmSaveValues},
    {4, &L::confirmLoadPrevious},
    {5, &L::confirmLoadDefaults},
    {6, &L::confirmSaveUserDefaults},
    {7, &L::confirmRestoreUserDefaults},
};
// The keyed actions that first bring the main page back and need the popup list ready.
constexpr uint16_t kLoadPreviousAction = 12;
constexpr uint16_t kLoadDefaultsAction = 13;

constexpr ConfirmRecord kSaveAndReset{strings::kSaveAndReset, strings::kSaveAndResetQuestion};
constexpr ConfirmRecord kWarning{strings::kWarningTitle, strings::kShellSecureBootWarning};

constexpr uint32_t kDriveSecurityVariable = engine::Index(engine::SetupVariable::DriveSecurity);

void Confirm(const ConfirmRecord& record, ConfirmKind kind) {
  if (auto* open = FrontLinks().confirmBoxOpen) open(record, kind);
}

bool BootingRefused() {
  if (engine::EngineVariables().setupChangedFlag) {
    Confirm(kSaveAndReset, ConfirmKind::SaveAndReset);
    return true;
  }
  return false;
}

bool NoBootAllowed() { return engine::EnginePostFlow().setupOnlyFlow; }

void RunKeyedAction(uint16_t id, ItemDescriptor& descriptor) {
  if (id == kLoadPreviousAction || id == kLoadDefaultsAction) {
    PageItemShow(Gui().mainPage, Gui().mainFocus);
    if (auto* prepare = FrontLinks().popupListPrepare) prepare(descriptor);
  }
  for (const GuiAction& action : kActions) {
    if (action.id != uint8_t(id)) continue;
    if (void (*handler)() = FrontLinks().*action.handler) handler();
    return;
  }
}

// The drive-security status of the drive, written whole into its cached variable; a cached copy
// too short for the record is left alone.
void RefreshDriveStatus(uint16_t drive) {
  if (engine::VariableCount() <= kDriveSecurityVariable) return;
  auto copy = engine::VarCacheCopyOut(kDriveSecurityVariable);
  if (!copy || copy->Size() < sizeof(engine::DriveSecurityVariable)) return;
  auto* record = reinterpret_cast<engine::DriveSecurityVariable*>(copy->Data());
  engine::HddSecGetStatus(*record, drive);
  (void)engine::VarCacheSetValue(kDriveSecurityVariable, 0, copy->View());
}

// Carries out a typed action; true when it took the event over.
bool TypedAction(engine::ControlRecord& control, ItemDescriptor& descriptor, uint16_t value,
                 const engine::SpecialControlRecord& record) {
  switch (record.kind) {
    case SpecialKind::BootEntry: {
      if (BootingRefused() || NoBootAllowed()) return true;
      BootScope scope;
      (void)engine::BootNowEntryBoot(value, true);
      return true;
    }
    case SpecialKind::KeyedAction: RunKeyedAction(value, descriptor); return true;
    case SpecialKind::DriverCallback:
      // The driver is handed the special record itself, as the engine's text pages do.
      (void)engine::DriverCallbackChanged(control.hiiHandle, value, reinterpret_cast<uintptr_t>(&record));
      return false;
    case SpecialKind::LegacyGroup:
      // The legacy device page shows as many slot rows as the group has devices.
      engine::LegacyGroupShow(value);
      return false;
    case SpecialKind::DrivePassword: RefreshDriveStatus(value); return false;
    case SpecialKind::DriverHealthControllers: (void)engine::DriverHealthControllersBuild(value); return false;
    case SpecialKind::DriverHealthAction: engine::DriverHealthControllerProcess(control, value); return false;
    default: return false;
  }
}

// The record's '|'-separated paths, tried in turn until one boots.
bool BootFirstPath(std::u16string_view paths) {
  while (!paths.empty()) {
    const size_t end = std::min(paths.find(engine::kSpecialPathSeparator), paths.size());
    const std::u16string_view path = paths.substr(0, end);
    paths.remove_prefix(std::min(paths.size(), end + 1));
    if (path.empty()) continue;
    if (!efi::IsError(engine::BootFilePathOnAnyVolume(path))) return true;
  }
  return false;
}

std::u16string_view PathsOf(const engine::SpecialControlRecord& record) {
  size_t length = 0;
  while (length < engine::kSpecialPathCapacity && record.paths[length] != 0) ++length;
  return {record.paths, length};
}

}  // namespace

std::span<const GuiAction> GuiActionTable() { return kActions; }

bool GuiSpecialAction(engine::ControlRecord& control, ItemDescriptor& descriptor) {
  const engine::SpecialControlRecord* record = nullptr;
  const uint16_t value = engine::ControlGetSpecialKind(control, &record);
  if (value == engine::kNotSpecial || record == nullptr) return false;

  if ((record->flags & special_flag::kActionByKind) != 0) return TypedAction(control, descriptor, value, *record);

  bool takenOver = false;
  bool failed = false;
  if ((record->flags & special_flag::kBootVolumeFile) != 0) {
    if (BootingRefused()) return true;
    if (!NoBootAllowed()) {
      BootScope scope;
      takenOver = !efi::IsError(engine::BootFvFileByGuid(record->key));
      failed = !takenOver;
    }
  }
  if (!takenOver && (record->flags & special_flag::kBootFilePath) != 0) {
    if (BootingRefused()) return true;
    if (!NoBootAllowed() && !PathsOf(*record).empty()) {
      BootScope scope;
      takenOver = BootFirstPath(PathsOf(*record));
      failed = !takenOver;
    }
  }
  if (failed) {
    Confirm(kWarning, ConfirmKind::Warning);
    return true;
  }
  return takenOver;
}

}  // namespace vorn::pages
