// The POST prompt for locked drives: up to three tries of the user password, then the master
// password while the drive's five tries last, and the messages for a drive that stays locked or
// has used up the tries it allows until it is powered off.
#include <algorithm>
#include <optional>

#include "core/hii/hii_strings.h"
#include "core/hooks/hook_table.h"
#include "core/passwords/drive_security.h"
#include "core/passwords/password_prompt.h"
#include "core/post/key_poll.h"
#include "core/post/post_screen.h"
#include "core/screen/screen_buffer.h"
#include "core/screen/text_layout.h"
#include "core/util/events.h"
#include "platform/services/status_code.h"
#include "resources/string_tokens.h"

namespace vorn::engine {
namespace {

constexpr efi::Guid kDrivePromptStartSignal = {
    0x8E8D584A, 0x6E32, 0x44BF, {0xB9, 0x6E, 0x1D, 0x27, 0x07, 0xC4, 0xEB, 0x5C}};
constexpr efi::Guid kDrivePromptEndSignal = {
    0xE22AF903, 0xFD6F, 0x4D22, {0x94, 0xCE, 0xF8, 0x49, 0xC6, 0x14, 0xC3, 0x45}};
constexpr uint32_t kInvalidDrivePasswordCode = 0x03051004;

constexpr uint32_t kUserTries = 3;
constexpr uint32_t kAllTries = 5;  // the drive counts the user's and the master's tries together
// The drive's messages and entry field are at least this wide.
constexpr uint32_t kDriveFieldColumns = efi::kHddPasswordCharacters;
constexpr uint8_t kClearedAttribute = efi::TextAttribute(efi::text_color::kWhite, efi::text_color::kBlack);

enum class Outcome : uint8_t { Unlocked, Failed, Escaped, PowerCycleNeeded };

uint32_t Columns(efi::StringId token) {
  return TextColumns(HiiStringGet(EnginePackage(), token).value_or(std::u16string()));
}

PromptField RowAbove(PromptField field) { return {field.column, field.row - 1}; }
PromptField RowBelow(PromptField field) { return {field.column, field.row + 1}; }

bool CountExpired(const HddSecDrive& drive) {
  uint16_t status = 0;
  return !efi::IsError(drive.security->GetSecurityStatus(drive.security, &status)) &&
         (status & efi::hdd_security_status::kCountExpired) != 0;
}

// The drive takes no more tries until it is powered off.
Outcome PowerCycleNotice(efi::StringId title) {
  const PromptField field = PasswordBoxDraw(title, Columns(strings::kDrivePowerCycle));
  PasswordMessageShow(Columns(strings::kDrivePowerCycle), strings::kDrivePowerCycle, field, true);
  return Outcome::PowerCycleNeeded;
}

void InvalidPasswordNotice(PromptField field) {
  PasswordMessageShow(kDriveFieldColumns, strings::kInvalidPassword, field, true);
}

Outcome UserPasswordTries(efi::StringId title, HddSecDrive& drive, TypedPassword& typed, PromptField field,
                          uint32_t& tries) {
  while (tries < kUserTries) {
    if (CountExpired(drive)) return PowerCycleNotice(title);
    PasswordMessageShow(std::max(Columns(strings::kEnterUserPassword), kDriveFieldColumns), strings::kEnterUserPassword,
                        RowAbove(field), false);
    PasswordMessageShow(Columns(strings::kDriveMasterPasswordHint), strings::kDriveMasterPasswordHint, RowBelow(field),
                        false);
    if (PasswordEntryRead(typed, field) == status::kAborted) return Outcome::Escaped;
    if (HddSecUnlock(typed.Text(), drive, true) == status::kSuccess) return Outcome::Unlocked;
    ++tries;
    InvalidPasswordNotice(field);
  }
  return Outcome::Failed;
}

bool MasterPasswordSet(const HddSecDrive& drive) {
  uint32_t flags = 0;
  return !efi::IsError(drive.security->GetPasswordFlags(drive.security, &flags)) &&
         (flags & efi::hdd_password_flag::kMasterSet) != 0;
}

Outcome MasterPasswordTries(efi::StringId title, HddSecDrive& drive, TypedPassword& typed, uint32_t& tries) {
  ScreenClearAll();
  ScreenFlush();
  const uint32_t width = std::max(Columns(strings::kEnterMasterPassword), kDriveFieldColumns);
  const PromptField field = PasswordBoxDraw(title, width);
  while (tries < kAllTries) {
    if (CountExpired(drive)) return PowerCycleNotice(title);
    PasswordMessageShow(width, strings::kEnterMasterPassword, RowAbove(field), false);
    if (PasswordEntryRead(typed, field) == status::kAborted) return Outcome::Failed;
    if (HddSecUnlock(typed.Text(), drive, false) == status::kSuccess) return Outcome::Unlocked;
    ++tries;
    if (tries < kAllTries) InvalidPasswordNotice(field);
  }
  return Outcome::Failed;
}

void HddSecPromptDrive(efi::StringId title, HddSecDrive& drive) {
  HookDispatchWithArgs(HookId::HOOK_POST_KEY_POLL, PostKeyPollHook, 0, 0);
  if (efi::SimpleTextInputProtocol* input = fw::System().conIn) input->Reset(input, false);
  SignalProtocolGuid(kDrivePromptStartSignal);

  const PromptField field = PasswordBoxDraw(title, Columns(strings::kDriveMasterPasswordHint));
  auto typed = TypedPassword::Make(efi::kHddPasswordCharacters);
  Outcome outcome = Outcome::Failed;
  if (typed) {
    uint32_t tries = 0;
    outcome = UserPasswordTries(title, drive, *typed, field, tries);
    if ((outcome == Outcome::Failed || outcome == Outcome::Escaped) && tries < kAllTries && MasterPasswordSet(drive))
      outcome = MasterPasswordTries(title, drive, *typed, tries);
    typed->Clear();
  }
  // Esc at the user prompt of a drive without a master password leaves it locked without a word.
  if (outcome == Outcome::Failed) {
    PasswordMessageShow(kDriveFieldColumns, strings::kDriveLocked, field, true);
    static_cast<void>(
        ReportStatusCode(efi::status_code::kErrorCode | efi::status_code::kErrorMajor, kInvalidDrivePasswordCode));
  }

  SignalProtocolGuid(kDrivePromptEndSignal);
  if (efi::SimpleTextOutputProtocol* console = fw::System().conOut) {
    console->EnableCursor(console, false);
    console->SetAttribute(console, kClearedAttribute);
    console->ClearScreen(console);
  }
}

}  // namespace

void HddSecPromptLockedDrives() {
  DriveSecurityState& state = EngineDriveSecurity();
  std::optional<SavedGraphicsScreen> saved = GopScreenSave();
  if (!state.frozen) {
    for (HddSecDrive& drive : state.drives) {
      if (!drive.locked || drive.prompted) continue;
      drive.prompted = true;
      HddSecPromptDrive(drive.nameToken, drive);
    }
  }
  HddSecStatusRecordReset();
  GopScreenRestore(std::move(saved));
}

}  // namespace vorn::engine
