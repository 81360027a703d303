// Drive passwords: the engine's table of drives with the ATA security feature set, the POST prompt
// that unlocks every locked drive, the freeze of every drive's security state before a boot, and
// the drive-password page of setup (its status record "IDESecDev", setup variable 6, and the
// password questions on it). The drives themselves are driven by the platform's drive-security
// driver (HddSecurityProtocol); the engine only calls it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/setup_data/records.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/hdd_security.h"

namespace vorn::engine {

// "IDESecDev": the drive-password page's storage, refreshed for the drive the page shows.
struct DriveSecurityVariable {
  uint16_t driveCount;
  uint16_t supported;  // the status bits of the current drive, each 0 or 1
  uint16_t enabled;
  uint16_t locked;
  uint16_t frozen;
  uint16_t userPasswordSet;
  uint16_t masterPasswordSet;
  // The user password cannot be changed: the drive is locked, was unlocked with the master
  // password, or has no user password.
  uint16_t userPasswordUnavailable;
  // The master password is set, where the board shows it (else left as it was).
  uint16_t masterPasswordShown;
  char16_t userPassword[efi::kHddPasswordCharacters];    // the user password question
  char16_t masterPassword[efi::kHddPasswordCharacters];  // every other password question
};
static_assert(sizeof(DriveSecurityVariable) == 146);
static_assert(offsetof(DriveSecurityVariable, userPasswordUnavailable) == 14);
static_assert(offsetof(DriveSecurityVariable, userPassword) == 18);
static_assert(offsetof(DriveSecurityVariable, masterPassword) == 82);
inline constexpr uint16_t kUserPasswordQuestionOffset = offsetof(DriveSecurityVariable, userPassword);

// A password as the drive takes it; overwritten with zeros whenever a copy goes.
class DrivePassword {
 public:
  DrivePassword() = default;
  DrivePassword(const DrivePassword& other) = default;
  DrivePassword& operator=(const DrivePassword& other) = default;
  ~DrivePassword() { Wipe(); }

  // The typed text upper-cased, one byte a character, at most 32 characters, NUL-terminated.
  static DrivePassword From(std::u16string_view text);
  const uint8_t* Data() const { return bytes_.data(); }
  bool Empty() const { return bytes_[0] == 0; }
  void Wipe();

 private:
  std::array<uint8_t, efi::kHddPasswordSize> bytes_{};
};

struct HddSecDrive {
  efi::HddSecurityProtocol* security = nullptr;
  efi::HiiHandle hiiHandle = nullptr;
  efi::StringId modelToken = 0;
  efi::StringId nameToken = 0;
  bool locked = false;
  bool masterUnlocked = false;
  bool prompted = false;
  DrivePassword password;  // the last one an unlock accepted, kept to clear the password later
  efi::Handle handle = nullptr;
};

// The drive-security state, owned by this module for the whole boot.
struct DriveSecurityState {
  std::vector<HddSecDrive> drives;
  std::vector<efi::Handle> handles;  // the handles the table was built from; gone ones are null
  uint16_t driveCount = 0;           // drives.size(), where the drive-security driver can read it
  const HddSecDrive* driveTable = nullptr;
  uint16_t current = 0;  // the drive the drive-password page shows
  bool frozen = false;
  bool firstRun = true;
  // Once a drive on an IDE channel named its channel, every later drive is named by that port.
  bool portKnown = false;
  uint32_t port = 0;
  std::vector<std::string> languages;  // of the engine's package, fetched once
  fw::EventHandle arrival;
  void* arrivalRegistration = nullptr;
  fw::EventHandle exitBootServices;
};
DriveSecurityState& EngineDriveSecurity();

// HOOK_POST_PASSWORD (after the setup password): watches for the drive-security driver and runs
// its first notification at once. Always 0: the hook's screen restore is the setup prompt's.
uint64_t HddSecInit();
// The drive at `index`, building the table first when there is none; null when there is no such
// drive.
HddSecDrive* HddSecDriveGet(size_t index);
uint16_t HddSecTableBuild();
// Makes drive `index` current and fills the record's status fields (offsets 2 to 16).
void HddSecGetStatus(DriveSecurityVariable& record, size_t index);
// Makes drive `index` current, refreshes "IDESecDev" for it and gives its display name's token (0
// for no drive).
efi::StringId HddSecSelectDrive(uint16_t index);
// The status record in the working cache, refreshed for the current drive, or for drive `index`
// (which becomes current).
void HddSecRefreshStatus();
void HddSecRefreshStatus(size_t index);
// Before a password question of "IDESecDev" is changed: EFI_NOT_FOUND without the record,
// EFI_UNSUPPORTED when the drive's security is off or the master password asked for is not set,
// and, with `verify`, when the text does not unlock the current drive.
efi::Status HddSecCheckPassword(const ControlRecord& control, std::u16string_view text, bool verify);
// The new text of a password question: sets (or, empty, clears) the current drive's user or
// master password. EFI_UNSUPPORTED for a question of another variable, which is no drive password;
// the refusal's status when the drive would not take it.
efi::Status HddSecChangePassword(const ControlRecord& control, std::u16string_view text);
// True when the drive took the new password (or the clearing).
bool HddSecSetPassword(uint16_t index, std::u16string_view text, bool user);
// 0, or EFI_ACCESS_DENIED when the drive refused the password.
efi::Status HddSecUnlock(std::u16string_view text, HddSecDrive& drive, bool user);
// Locks every drive's security state until the next power cycle; called before every boot.
void HddSecFreezeAll();
// Adds a text to the engine's package in every language it has; the token, or 0.
efi::StringId HddSecStringAdd(std::u16string_view text);
// Overwrites the passwords the table keeps (the drives' state can no longer change, or boot
// services end).
void HddSecPasswordsWipe();
// Closes the events and forgets the table (teardown; between host tests).
void DriveSecurityRelease();

// The POST prompt for every drive that is locked and was not yet asked for.
void HddSecPromptLockedDrives();
// "IDESecDev" as POST leaves it: the number of drives, the rest zero.
void HddSecStatusRecordReset();

// "IDESecDev", the drive-password page's status record.
inline constexpr efi::Char16 kStatusRecordName[] = u"IDESecDev";
inline constexpr efi::Guid kStatusRecordGuid = {
    0x3DD0DE67, 0x02D7, 0x4129, {0x91, 0x4A, 0x9F, 0x37, 0x7C, 0xC3, 0x4B, 0x0D}};

}  // namespace vorn::engine
