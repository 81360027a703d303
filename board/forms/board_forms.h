// The board's own setup forms: one form set of the platform-setup class whose first form links
// the tabs, built with the IFR builder, with its strings in English and French. Its questions
// live in the "Setup" variable, which the board also answers for through HII Config Access.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/result.h"
#include "platform/uefi/base.h"
#include "platform/uefi/protocols/hii.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::board {

using efi::kBoardFormSetGuid;
using efi::kSetupVariableGuid;
using efi::kSetupVariableName;
using efi::kSetupVariableSize;

// The form ids the front end knows the tabs by.
namespace form {
inline constexpr efi::FormId kRoot = 10001;
inline constexpr efi::FormId kFavourites = 10003;
inline constexpr efi::FormId kMain = 10004;
inline constexpr efi::FormId kTuning = 10009;
inline constexpr efi::FormId kAdvanced = 10010;
inline constexpr efi::FormId kMonitor = 10013;
inline constexpr efi::FormId kBoot = 10015;
inline constexpr efi::FormId kTools = 10017;
inline constexpr efi::FormId kExit = 10018;
inline constexpr efi::FormId kCpuConfiguration = 10038;
inline constexpr efi::FormId kCsmConfiguration = 10082;
inline constexpr efi::FormId kDriverHealth = 10090;
inline constexpr efi::FormId kHealthControllers = 10091;
}  // namespace form

// The stores of the special rows' hidden questions. The engine finds a special row by the GUID
// of the store its condition looks at, so each list has a GUID of its own; the first u16 of the
// store is the number of entries the row stands for.
namespace special_store {
struct Store {
  const char* name;
  efi::Guid guid;
  uint16_t size;
};
// Boot options in "BootOrder", as the engine counts them.
inline constexpr Store kBootManager = {"BootManager", efi::kBootManagerStoreGuid, 2};
// The devices the boot override offers.
inline constexpr Store kBootNowCount = {"BootNowCount", efi::kBootNowCountStoreGuid, 2};
// Driver options in "DriverOrder".
inline constexpr Store kDriverManager = {"DriverManager", efi::kDriverManagerStoreGuid, 2};
// Other drivers' form sets shown beside the board's.
inline constexpr Store kDynamicPageCount = {"DynamicPageCount", efi::kDynamicPageCountStoreGuid, 8};
// Controllers of the chosen driver that report their health.
inline constexpr Store kHealthControllers = {"DrvHealthCtrlCnt", efi::kHealthControllersStoreGuid, 8};
// The board's own: drivers that report their health, counted when the board seeds its variables.
inline constexpr Store kHealthDrivers = {
    "HealthDriverCount", {0x71D4E2A9, 0x0B3C, 0x4E58, {0xA6, 0xF7, 0x5D, 0x9C, 0x1B, 0x2E, 0x8A, 0x37}}, 2};
// The board's own: the setup actions of the exit and tools tabs; nothing is ever stored in it.
inline constexpr Store kSetupActions = {
    "SetupActions", {0x9E3B5A41, 0x6C2D, 0x4F7E, {0x8B, 0x19, 0x3A, 0x5C, 0x7D, 0x2E, 0x6F, 0x10}}, 2};
// The board's own: one row, the language choice.
inline constexpr Store kLanguageRows = {
    "LanguageRows", {0x2C6F8D13, 0x4A5B, 0x47E9, {0x9D, 0x02, 0xB7, 0x1E, 0x5C, 0x3A, 0x8F, 0x64}}, 2};
}  // namespace special_store

// The option orders the priority rows edit.
inline constexpr uint16_t kOptionOrderSize = 128;  // up to 64 options

// A special row whose condition compares its hidden question with this stands for a whole list.
inline constexpr uint16_t kListTemplate = 0xFFFF;

// The setup actions the exit and tools tabs offer, by the front end's action keys.
namespace setup_action {
inline constexpr uint16_t kSaveAndExit = 1;
inline constexpr uint16_t kDiscardAndExit = 2;
inline constexpr uint16_t kSaveChanges = 3;
inline constexpr uint16_t kDiscardChanges = 4;
inline constexpr uint16_t kLoadDefaults = 5;
inline constexpr uint16_t kSaveUserDefaults = 6;
inline constexpr uint16_t kRestoreUserDefaults = 7;
inline constexpr uint16_t kFirmwareUpdate = 0x27;
}  // namespace setup_action

// The tuning form's "O.C. Profile" row: an action whose callback opens the setup's profile page.
inline constexpr efi::QuestionId kOcProfileQuestion = 0x10F0;

// Where the board's questions keep their values within "Setup".
namespace setup_offset {
inline constexpr uint16_t kCpuRatio = 0x20;
inline constexpr uint16_t kMemoryFrequency = 0x21;
inline constexpr uint16_t kCpuVoltageMode = 0x22;
inline constexpr uint16_t kCpuCoreVoltage = 0x24;  // u16, millivolts
inline constexpr uint16_t kCpuLoadLine = 0x26;
inline constexpr uint16_t kSocVoltage = 0x28;  // u16, millivolts
inline constexpr uint16_t kSocLoadLine = 0x2A;
inline constexpr uint16_t kDramVoltage = 0x2C;  // u16, millivolts
inline constexpr uint16_t kCasLatency = 0x2E;
inline constexpr uint16_t kTrcd = 0x2F;
inline constexpr uint16_t kTrp = 0x30;
inline constexpr uint16_t kTras = 0x31;
inline constexpr uint16_t kSvmMode = 0x32;
inline constexpr uint16_t kSataMode = 0x33;
inline constexpr uint16_t kErpReady = 0x34;
inline constexpr uint16_t kFanControl = 0x35;
inline constexpr uint16_t kFanTarget = 0x36;
inline constexpr uint16_t kFastBoot = 0x37;
inline constexpr uint16_t kBootLogo = 0x38;
inline constexpr uint16_t kNumLock = 0x39;
inline constexpr uint16_t kLaunchCsm = 0x3A;
inline constexpr uint16_t kBootDeviceControl = 0x3B;
inline constexpr uint16_t kBootDeviceOrder = 0x3C;  // three u8 device classes
inline constexpr uint16_t kOwnerName = 0x40;        // 16 UTF-16 characters
}  // namespace setup_offset

// The forms package of the form set.
std::vector<uint8_t> BoardFormsPackage();
// The package list: the forms, then one string package a language.
std::vector<uint8_t> BoardFormsPackageList();
// "Setup" as the standard defaults of the board's questions lay it out, zeros elsewhere.
Result<std::vector<uint8_t>> BoardSetupDefaults();

// The engine's password variable, "ZOLWVKSetup": the user's and the administrator's passwords,
// twenty encoded UTF-16 characters each, then the quiet-boot mode byte.
inline constexpr const efi::Guid& kSetupPasswordsGuid = efi::kEngineSetupVariableGuid;
inline constexpr uint16_t kSetupPasswordsSize = efi::kEngineSetupVariableSize;
namespace setup_passwords {
inline constexpr uint16_t kUserOffset = 0;
inline constexpr uint16_t kAdministratorOffset = 40;
}  // namespace setup_passwords

}  // namespace vorn::board
