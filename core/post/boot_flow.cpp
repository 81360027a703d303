#include "core/post/boot_flow.h"

#include <cstring>
#include <iterator>

#include "core/boot/boot_device.h"
#include "core/hii/hii_strings.h"
#include "core/logo/post_logos.h"
#include "core/post/post_flow.h"
#include "core/post/post_links.h"
#include "core/post/post_screen.h"
#include "core/screen/screen_buffer.h"
#include "core/setup_data/setup_data.h"
#include "core/util/events.h"
#include "forms/text/ui_message_box.h"
#include "platform/services/firmware.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/console.h"

namespace vorn::engine {
namespace {

constexpr uint32_t kBootFlowAttributes = efi::variable_attribute::kBootServiceAccess;
// The screen a console that cannot tell its size is taken to have.
constexpr uintptr_t kDefaultColumns = 80;
constexpr uintptr_t kDefaultRows = 24;
constexpr uint64_t k100nsPerSecond = 10'000'000;

// Signalled when the removable-media file was tried on every volume, before the default file.
constexpr efi::Guid kDefaultFileTriedSignal = {
    0x06449BC5, 0x4494, 0x4F8C, {0x87, 0x73, 0x1D, 0x24, 0x64, 0xC0, 0xE7, 0xEC}};

constexpr uint16_t kFormClassF00C = 0xF00C;
constexpr uint16_t kFormClass64 = 64;
constexpr uint16_t kFormClass121 = 121;
constexpr uint16_t kFormClassSetup = 1;
constexpr uint16_t kFirstForm = 1;
constexpr uint16_t kMainForm = 0x2714;

// Both user and administrator passwords installed; the user password alone.
constexpr uint32_t kBothPasswords = 0x3;
constexpr uint32_t kUserPasswordOnly = 0x1;

// The callback that the platform key check which claimed the key left for this request.
efi::Status PlatformKeyCallback(const BootFlowEntry&) {
  const auto callback = EnginePostFlow().platformKeyCallback;
  return callback != nullptr ? callback() : status::kSuccess;
}

// In search order; the first row whose value matches wins.
constexpr BootFlowEntry kBootFlowTable[] = {
    {boot_flow::kNone, 0, 0, 0, 0, 0, false, true, false, false, false, nullptr},
    {boot_flow::kUpdate, kFormClassSetup, 0, kMainForm, 0, 0, true, true, false, false, false, nullptr},
    {boot_flow::kUpdateAlternate, kFormClassSetup, 0, kMainForm, 0, 0, true, true, false, false, false, nullptr},
    {boot_flow::kOpenFormClassF00C, kFormClassF00C, 0, kFirstForm, 0, 0, true, false, false, true, false, nullptr},
    {boot_flow::kOpenFormClass64, kFormClass64, 0, kFirstForm, 0, 0, true, true, false, true, false, nullptr},
    {boot_flow::kOpenFormClass121, kFormClass121, 0, kFirstForm, 0, 0, true, true, false, true, false, nullptr},
    {boot_flow::kFirmwareSetup, kFormClassSetup, 0, kMainForm, 0, 0, true, true, false, true, false, nullptr},
    {boot_flow::kOemPicture, 0, 0, 0, 0, 0, false, true, false, false, false,
     [](const BootFlowEntry&) { return OemLogoShow(); }},
    {boot_flow::kKeyOptionBoot, 0, 0, 0, 0, 0, false, true, false, false, false,
     [](const BootFlowEntry&) { return KeyOptionBoot(); }},
    {boot_flow::kBootMenu, 0, 0, 0, 0, 0, false, true, false, false, false, BootMenuRequest},
    {boot_flow::kPlatformKey, 0, 0, 0, 0, 0, false, true, false, false, false, PlatformKeyCallback},
    {boot_flow::kNoWait, 0, 0, 0, 0, 0, false, true, true, false, true, nullptr},
    {boot_flow::kFastBoot, 0, 0, 0, 0, 0, false, true, false, true, true,
     [](const BootFlowEntry&) { return FastBootFlowSet(); }},
};

// A row's message: a box on the text screen, closed by its timer when it has seconds.
struct BootFlowNotice {
  ui::UiPtr<ui::UiMessageBox> box;
  fw::EventHandle timer;
};

BootFlowNotice& Notice() {
  static BootFlowNotice notice;
  return notice;
}

void EFIAPI NoticeExpired(efi::Event, void*) { BootFlowMessageRelease(); }

// The text screen at the console's size (80 x 24 when the console cannot say), cleared.
void TextScreenReady(efi::SimpleTextOutputProtocol& console) {
  ConsoleScreenModeSet(efi::ConsoleControlScreenMode::Text);
  console.Reset(&console, false);
  uintptr_t columns = kDefaultColumns;
  uintptr_t rows = kDefaultRows;
  if (console.mode == nullptr ||
      efi::IsError(console.QueryMode(&console, uintptr_t(console.mode->mode), &columns, &rows))) {
    columns = kDefaultColumns;
    rows = kDefaultRows;
  }
  EngineScreen().columns = std::min(uint32_t(columns), kScreenColumnsMax);
  EngineScreen().rows = std::min(uint32_t(rows), kScreenRowsMax);
  ScreenClearAll();
}

void MessageShow(const BootFlowEntry& row) {
  efi::SimpleTextOutputProtocol* console = fw::System().conOut;
  if (console == nullptr) return;
  TextScreenReady(*console);
  BootFlowMessageRelease();
  auto box = ui::UiMessageBox::Create();
  if (!box) return;
  ui::MessageBoxRecord record{};
  record.handle = EnginePackage();
  record.textToken = row.messageToken;
  if (!(*box)->Initialize(record) || !(*box)->SetType(uint8_t(ui::ButtonSet::None))) return;
  (void)(*box)->Draw();
  ScreenFlush();
  Notice().box = std::move(*box);
  if (row.messageSeconds == 0) return;
  auto timer = fw::CreateEvent(efi::event_type::kTimer | efi::event_type::kNotifySignal, efi::tpl::kCallback,
                               NoticeExpired, nullptr);
  if (!timer) return;
  if (efi::IsError(fw::Boot().SetTimer(timer->get(), efi::TimerDelay::Relative, row.messageSeconds * k100nsPerSecond)))
    return;
  Notice().timer = std::move(*timer);
}

Result<uint32_t> ReadU32(const efi::Char16* name, const efi::Guid& vendor) {
  auto variable = TRY(fw::VariableReadAlloc(name, vendor));
  uint32_t value = 0;
  std::memcpy(&value, variable.data.get(), std::min(variable.size, sizeof value));
  return value;
}

}  // namespace

Result<uint32_t> BootFlowRead() { return ReadU32(kBootFlowVariableName, kBootFlowVariableGuid); }

Result<void> BootFlowWrite(uint32_t value) {
  return fw::VariableWrite(kBootFlowVariableName, kBootFlowVariableGuid, kBootFlowAttributes,
                           AsBytes(&value, sizeof value));
}

uint32_t BootFlowValue() {
  const uint32_t tpm = ReadU32(u"TPMBootFlow", kTpmBootFlowVariableGuid).value_or(0);
  return tpm != 0 ? tpm : BootFlowRead().value_or(0);
}

const BootFlowEntry* BootFlowRow(uint32_t value) {
  for (const BootFlowEntry& row : kBootFlowTable)
    if (row.value == value) return &row;
  return nullptr;
}

efi::Status BootFlowAction() {
  const BootFlowEntry* row = BootFlowRow(BootFlowValue());
  return row != nullptr ? BootFlowRowAction(*row) : status::kSuccess;
}

efi::Status BootFlowRowAction(const BootFlowEntry& row) {
  const efi::Status result = row.callback != nullptr ? row.callback(row) : status::kSuccess;
  if (row.messageToken != 0) MessageShow(row);
  if (row.goToPage && row.formSetClass != 0) BootFlowPageSelect(row);
  if (row.stopWait) {
    EnginePostFlow().enterSetupRequested = false;
    return status::kNotStarted;
  }
  return row.useCallbackStatus ? result : status::kUnsupported;
}

bool BootFlowMessageShown() { return Notice().box != nullptr; }

void BootFlowMessageRelease() {
  Notice().timer.Close();
  Notice().box.reset();
}

efi::Status BootFlowFailAction() {
  const BootFlowEntry* row = BootFlowRow(BootFlowValue());
  if (row == nullptr) return status::kSuccess;
  if (row->formSetClass != 0) {
    BootFlowPageSelect(*row);
    return status::kNotStarted;
  }
  if (row->bootDefaultFile) {
    BootFilePathOnAnyVolume(kRemovableMediaBootFile);
    SignalProtocolGuid(kDefaultFileTriedSignal);
    BootFvFileByGuid(kDefaultBootFileGuid);
  }
  return row->notStartedOnFail ? status::kNotStarted : status::kUnsupported;
}

void BootFlowPageSelect(const BootFlowEntry& row) {
  const SetupData& data = EngineSetupData();
  if (!data.Ready()) return;
  const EngineTables& tables = data.Current();
  for (uint32_t i = 0; i < tables.pages.Count(); ++i) {
    const auto page = PageRecordGet(tables, i);
    if (!page) continue;
    const auto* formSet = tables.formSets.At<FormSetRecord>((*page)->formSetIndex);
    if (formSet == nullptr || formSet->formSetClass != row.formSetClass || formSet->subclass != row.formSetSubclass ||
        (*page)->formId != row.formId)
      continue;
    EnginePostFlow().enterSetupRequested = true;
    EnginePostFlow().setupStartPage = i;
    return;
  }
}

efi::Status BootMenuRequest(const BootFlowEntry&) {
  PostFlowState& flow = EnginePostFlow();
  const uint32_t passwords = EnginePostLinks().setupPasswordsInstalled();
  const bool userLocked =
      (passwords == kBothPasswords && flow.accessLevel == SetupAccessLevel::User) || passwords == kUserPasswordOnly;
  if (!userLocked) {
    flow.status = PostStatus::BootMenuRequested;
    flow.enterSetupRequested = true;
  }
  return status::kSuccess;
}

}  // namespace vorn::engine
