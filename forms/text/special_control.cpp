#include "forms/text/special_control.h"

#include <algorithm>
#include <string_view>

#include "core/boot/boot_device.h"
#include "core/boot/boot_now.h"
#include "core/boot/boot_options.h"
#include "core/hii/hii_protocols.h"
#include "core/passwords/drive_security.h"
#include "core/post/post_flow.h"
#include "core/save/legacy_selection.h"
#include "core/save/save_changes.h"
#include "core/screen/screen_buffer.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "forms/health/driver_health.h"
#include "forms/text/browser_links.h"
#include "forms/text/screen_layout.h"
#include "forms/text/text_application.h"
#include "forms/text/ui_message_box.h"
#include "forms/values/question_values.h"
#include "platform/services/firmware.h"
#include "resources/string_tokens.h"

namespace vorn::engine::ui {
namespace {

// The console's plain white on black, which a started loader finds.
constexpr uintptr_t kBootAttribute = 0x0F;
constexpr uint8_t kOkBox = 1;

// The console made ready for a loader: no cursor, plain colours, nothing left of the page.
void PrepareScreenForBoot() {
  efi::SimpleTextOutputProtocol* out = fw::System().conOut;
  if (out == nullptr) return;
  static_cast<void>(out->EnableCursor(out, false));
  static_cast<void>(out->SetAttribute(out, kBootAttribute));
  static_cast<void>(out->ClearScreen(out));
}

// With defaults loaded a reset is due, so nothing boots: the changes are saved instead, and the
// text browser leaves when they were.
void SaveInsteadOfBooting() {
  const auto saved = SpecialControlSave();
  if (UiApplication* app = UiApplicationInstance()) app->SetExit(saved.ok() && *saved);
}

bool BootEntry(uint16_t entry) {
  if (EngineVariables().setupChangedFlag) {
    SaveInsteadOfBooting();
    return true;
  }
  if (EnginePostFlow().setupOnlyFlow) return true;
  if (UiApplication* app = UiApplicationInstance()) app->SetBooting(true);
  PrepareScreenForBoot();
  static_cast<void>(BootNowEntryBoot(entry));
  ScreenLayoutInit();
  return true;
}

bool ActionByKind(ControlRecord& control, const SpecialControlRecord& record, uint16_t argument) {
  switch (record.kind) {
    case SpecialKind::BootEntry: return BootEntry(argument);
    case SpecialKind::KeyedAction:
      if (auto* run = EngineTextBrowserLinks().keyedAction) run(uint8_t(argument));
      return true;
    case SpecialKind::DriverCallback:
      // The driver is handed the special record itself, as the graphical pages do.
      static_cast<void>(DriverCallbackChanged(control.hiiHandle, argument, reinterpret_cast<uintptr_t>(&record)));
      return false;
    case SpecialKind::LegacyGroup: LegacyGroupShow(argument); return false;
    case SpecialKind::DrivePassword: HddSecRefreshStatus(argument); return false;
    case SpecialKind::HealthDriver: static_cast<void>(DriverHealthControllersBuild(argument)); return false;
    case SpecialKind::HealthController: DriverHealthControllerProcess(control, argument); return false;
    default: return false;
  }
}

std::u16string_view PathsOf(const SpecialControlRecord& record) {
  const auto* end = std::find(record.paths, record.paths + kSpecialPathCapacity, u'\0');
  return {record.paths, size_t(end - record.paths)};
}

// The record's '|'-separated paths, tried in turn on every volume until one starts.
bool BootFirstPath(std::u16string_view paths) {
  while (!paths.empty()) {
    const size_t end = std::min(paths.find(kSpecialPathSeparator), paths.size());
    const std::u16string_view path = paths.substr(0, end);
    paths.remove_prefix(std::min(paths.size(), end + 1));
    if (!path.empty() && !efi::IsError(BootFilePathOnAnyVolume(path))) return true;
  }
  return false;
}

// A boot of a volume file or of a file path. Started when it booted (and came back), or when
// loaded defaults turned it into a save; failed when it was tried and nothing started.
struct FileBoot {
  bool started = false;
  bool failed = false;
  bool screenPrepared = false;

  template <typename Boot>
  void Try(Boot&& boot) {
    if (EngineVariables().setupChangedFlag) {
      SaveInsteadOfBooting();
      started = true;
      return;
    }
    if (EnginePostFlow().setupOnlyFlow) return;
    if (!screenPrepared) PrepareScreenForBoot();
    screenPrepared = true;
    started = boot();
    failed = !started;
  }
};

bool BootFromFiles(const SpecialControlRecord& record, SavedScreenPtr saved) {
  FileBoot boot;
  if ((record.flags & special_flag::kBootVolumeFile) != 0)
    boot.Try([&] { return !efi::IsError(BootFvFileByGuid(record.key)); });
  if ((record.flags & special_flag::kBootFilePath) != 0 && !boot.started)
    boot.Try([&] { return BootFirstPath(PathsOf(record)); });
  if (boot.screenPrepared) ScreenLayoutInit();
  if (boot.failed) {
    ScreenRestore(std::move(saved));
    const MessageBoxRecord box{
        .titleToken = strings::kWarningTitle, .handle = EnginePackage(), .textToken = strings::kShellSecureBootWarning};
    static_cast<void>(MessageBoxShow(box, kOkBox));
  }
  return boot.started;
}

}  // namespace

bool SpecialControlExecute(UiControl& control) {
  SavedScreenPtr saved = ScreenSave();
  const SpecialControlRecord* record = nullptr;
  const uint16_t argument = ControlGetSpecialKind(control.Record(), &record);
  if (argument == kNotSpecial || record == nullptr) return false;
  if ((record->flags & special_flag::kActionByKind) != 0) return ActionByKind(control.Record(), *record, argument);
  return BootFromFiles(*record, std::move(saved));
}

}  // namespace vorn::engine::ui
