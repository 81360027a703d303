// The board's own setup forms: one form set of the platform-setup class whose first form links
// the tabs, built with the IFR builder, with its strings in English and French. Its questions
// live in the "Setup" variable, which the board also answers for through HII Config Access.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/uefi/base.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::board {

inline constexpr efi::Guid kBoardFormSetGuid = {
    0x7B59104A, 0xC00D, 0x4158, {0x87, 0xFF, 0xF0, 0x4D, 0x63, 0x96, 0xA9, 0x15}};
inline constexpr efi::Guid kSetupVariableGuid = {
    0xEC87D643, 0xEBA4, 0x4BB5, {0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9}};
inline constexpr char16_t kSetupVariableName[] = u"Setup";
inline constexpr uint16_t kSetupVariableSize = 439;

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
}  // namespace form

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
inline constexpr uint16_t kBootDeviceOrder = 0x3C;        // three u8 device classes
inline constexpr uint16_t kOwnerName = 0x40;              // 16 UTF-16 characters
inline constexpr uint16_t kAdministratorPassword = 0x60;  // 20 UTF-16 characters
inline constexpr uint16_t kUserPassword = 0x88;           // 20 UTF-16 characters
}  // namespace setup_offset

// The forms package of the form set.
std::vector<uint8_t> BoardFormsPackage();
// The package list: the forms, then one string package a language.
std::vector<uint8_t> BoardFormsPackageList();

}  // namespace vorn::board
