// The strings of the board's forms, under fixed tokens: the front end matches some questions by
// their prompt token (the favourites' defaults, the memory read-backs), so those never move.
#pragma once

#include <span>

#include "board/forms/string_package.h"

namespace vorn::board {

namespace text {
enum : efi::StringId {
  kLanguageName = 1,
  kFormSetTitle = 40,  // the board's own texts, clear of the matched ones below
  kFormSetHelp,
  kRootForm,
  kFavouritesTab,
  kMainTab,
  kTuningTab,
  kAdvancedTab,
  kMonitorTab,
  kBootTab,
  kToolsTab,
  kExitTab,
  kSystemInformation,
  kFirmwareVersion,
  kFirmwareVersionValue,
  kSystemDate,
  kSystemTime,
  kDateTimeHelp,
  kEnabled,
  kDisabled,
  kAuto,
  kManual,
  kSecurity,
  kAdministratorPassword,
  kUserPassword,
  kPasswordHelp,
  kOwnerName,
  kOwnerNameHelp,
  kOwnerNameDefault,
  kCpuConfiguration,
  kCpuConfigurationHelp,
  kStorageConfiguration,
  kTemperatures,
  kCpuFanControl,
  kCpuFanHelp,
  kFanTarget,
  kFanTargetHelp,
  kCsmConfiguration,
  kCsmHelp,
  kBootDeviceOrder,
  kBootDeviceOrderHelp,
  kUsbDevice,
  kHardDisk,
  kNetwork,
  kFlashUtility,
  kFlashUtilityHelp,
  kLoadDefaults,
  kLoadDefaultsHelp,
  kVoltageTooHigh,
  kFavouritesHelp,
  kSilent,
  kStandard,
  kTurbo,
  kVoltageHelp,
  kLevel1,
  kLevel2,
  kLevel3,
  kTimingHelp,
  kRatioHelp,
  kFrequencyHelp,
  kAhci,
  kRaid,
  kSvmHelp,
  kSataHelp,
  kErpHelp,
  kBootHelp,
  kLanguage,
  kLanguageHelp,
  kEntryCount,
  kBootPriorities,
  kBootOptionNumber,
  kBootOptionHelp,
  kBootOverride,
  kBootOverrideHelp,
  kDriverPriorities,
  kDriverOptionNumber,
  kDriverOptionHelp,
  kDeviceConfiguration,
  kDeviceConfigurationHelp,
  kDriverHealth,
  kDriverHealthHelp,
  kHealthControllers,
  kHealthControllersHelp,
  kSaveAndExit,
  kDiscardAndExit,
  kSaveChanges,
  kDiscardChanges,
  kSaveUserDefaults,
  kRestoreUserDefaults,
  kExitActionHelp,
  kOcProfile,
  kOcProfileHelp,

  // Matched by number elsewhere.
  kLaunchCsm = 37,
  kFastBoot = 39,
  kSvmMode = 195,
  kSataMode = 502,
  kNumLock = 1193,
  kBootDeviceControl = 1748,
  kCpuCoreVoltage = 1814,
  kCpuVoltageMode = 1817,
  kCpuLoadLine = 1818,
  kSocVoltage = 1821,
  kSocLoadLine = 1824,
  kDramVoltage = 1913,
  kCpuRatio = 1950,
  kCasLatency = 1981,
  kTrcd = 1983,
  kTrp = 1985,
  kTras = 1987,
  kMemoryFrequency = 1995,
  kBootLogo = 2290,
  kErpReady = 2839,

  // The memory timings' choices, 1 to kTimingValueCount clock cycles: the same in every language.
  kTimingValueBase = 3000,
};
}  // namespace text
static_assert(text::kOcProfileHelp < text::kSvmMode, "the board's own texts must stay clear of the matched tokens");

inline constexpr uint8_t kTimingValueCount = 63;
namespace text {
constexpr efi::StringId TimingValue(uint8_t cycles) { return efi::StringId(kTimingValueBase + cycles); }
}  // namespace text
// The numbers the timing choices show, one text a choice, for every language's package.
std::span<const TokenText> TimingValueTexts();

// The board's languages and their texts.
struct BoardLanguage {
  const char* code;
  std::span<const TokenText> texts;
};
std::span<const BoardLanguage> BoardLanguages();

}  // namespace vorn::board
