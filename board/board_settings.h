// The reference board's facts, in one place: what a port to a real board changes first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::board {

// The setup driver's file in the setup volume (tools' volume manifest, driver/setup_volume.json).
inline constexpr efi::Guid kSetupDriverFileGuid = {
    0x320A5CF7, 0x0DA5, 0x428D, {0xB7, 0xFA, 0xBA, 0xF4, 0xFF, 0x8E, 0xB6, 0x51}};

// The emulator's debug console (isa-debugcon): every byte written to it lands in the trace file.
inline constexpr uint16_t kDebugConsolePort = 0x402;

// The watchdog the firmware arms before it starts a boot application; zero stops it.
inline constexpr uintptr_t kWatchdogOff = 0;

// The emulator's USB tablet: a HID interface without boot protocol from this vendor, whose report
// is {u8 buttons, u16 x, u16 y, i8 wheel}, both axes 0 to kTabletAxisMax.
inline constexpr uint16_t kTabletVendorId = 0x0627;
inline constexpr uint16_t kTabletAxisMax = 0x7FFF;
// How often the USB bus driver asks the tablet for a report.
inline constexpr uintptr_t kTabletPollingMs = 10;

// The screen range of the pointer device until its reader sets one: the setup's own mode.
inline constexpr uint32_t kPointerRangeWidth = 1024;
inline constexpr uint32_t kPointerRangeHeight = 768;

// ---- What the setup driver reads of the board ----------------------------------------------------

// Seconds the POST screen waits for a setup key before it boots ("BootTimeout", the board's own).
inline constexpr uint16_t kBootTimeoutSeconds = 3;
inline constexpr const efi::Guid& kBootTimeoutGuid = efi::kBootTimeoutVariableGuid;

// The setup driver's own variable ("ZOLWVKSetup", 81 bytes): two password fields, then the
// quiet-boot mode at byte 80: 0 the text POST screen, 1 the logo, 2 the logo scaled to the screen.
inline constexpr const efi::Guid& kEngineVariableGuid = efi::kEngineSetupVariableGuid;
inline constexpr size_t kEngineVariableSize = efi::kEngineSetupVariableSize;
inline constexpr size_t kQuietBootModeByte = 80;
inline constexpr uint8_t kQuietBootMode = 2;

// The board's item switches ("SIBoardItemControl", 29 bytes); byte 7 non-zero keeps the POST
// prompt beneath the logo.
using efi::kBoardItemControlGuid;
using efi::kBoardItemControlSize;
inline constexpr size_t kPostPromptByte = 7;
// Byte 1 non-zero lets F8 open the boot menu from the dashboard.
inline constexpr size_t kBootMenuKeyByte = 1;
// Byte 24 non-zero offers the internet update.
inline constexpr size_t kNetworkUpdateItemByte = 24;

// The firmware's network stack switch ("NetworkStackVar", 8 bytes): byte 0 = 1 when enabled. The
// board's stack is always on, so the internet update finds it enabled.
inline constexpr const efi::Guid& kNetworkStackGuid = efi::kNetworkStackVariableGuid;
inline constexpr size_t kNetworkStackSize = efi::kNetworkStackVariableSize;
inline constexpr size_t kNetworkStackEnabledByte = 0;

// "Setup" as the board first seeds it: all defaults but byte 421, whose non-zero value keeps the
// option-ROM restart question away.
inline constexpr size_t kCsmPolicyChoiceByte = 421;
inline constexpr uint8_t kCsmPolicyChoiceSeed = 1;

// The firmware the board runs until its simulated flash part is first written (the flash
// utility shows these), and the part itself: a non-volatile variable "VornFlashPart" under this
// GUID holding the identity record of the image last written.
inline constexpr char kFirmwareModel[] = "TARNE B100Q-L";
inline constexpr char kFirmwareVersionHigh[] = "40";
inline constexpr char kFirmwareVersionLow[] = "23";
inline constexpr char kFirmwareDate[] = "08/20/2018";
// The processor family an overclocking profile is made for; another family's profile is refused.
inline constexpr uint32_t kOcProfileCpuFamily = 0x17;
inline constexpr efi::Guid kFlashPartGuid = {
    0x5C1E9A47, 0x2B6D, 0x4F30, {0x8A, 0x95, 0x1D, 0x7E, 0x63, 0xC2, 0x04, 0xB9}};
// A write takes this long a step of the progress counter, which counts down from 100, as a real
// part's erase and program cycles would.
inline constexpr uint32_t kFlashProgressSteps = 100;
inline constexpr uint64_t kFlashStepMicroseconds = 30'000;

// ---- Tests -------------------------------------------------------------------------------------

// Test-only variables under this GUID (any value): while "VornPopupTrial" exists the board tries
// the setup driver's POST popups as another driver would, once POST goes on past the boot options;
// while "VornSetupPopupTrial" exists, its popups once setup is entered.
inline constexpr efi::Guid kPopupTrialGuid = {
    0x6F1D3B52, 0x8C4E, 0x4A7B, {0x9E, 0x21, 0x5D, 0x3A, 0x7C, 0x10, 0xB4, 0x68}};

// The board's fan settings ("ZFan", under the "Setup" GUID): fan 1's lower speed limit for the
// monitor's warning is (byte + 1) x 100 RPM; 0 means none.
inline constexpr size_t kFanSettingsSize = 34;
inline constexpr size_t kFan1LimitByte = 4;
inline constexpr uint8_t kFan1LimitSeed = 5;  // 600 RPM
// The fans' Manual curves as the board first seeds them, "ZFan" bytes of fan 1 (fan 2's are 0x12
// further on): control byte 1 (automatic) and the Standard profile, then points 1-3 of the curve.
inline constexpr size_t kFan2SettingsOffset = 0x12;
inline constexpr uint8_t kFanAutomaticControl = 1;
struct ManualSeed {
  uint8_t t3, d3Percent, t2, d2Percent, t1, d1Percent;
};
inline constexpr ManualSeed kManualSeed{70, 90, 55, 60, 40, 35};

// The fan curves ("ZFanConfig"): each fan's Standard curve for both control types (T0-T4, then
// D0-D3; D4 is full duty), then the Turbo and Silent temperature offsets of each type. The
// three-point type runs from D0 at T0 through D1 at T1 to full duty at T2; the two-point type from
// D0 at T0 to full duty at T1; the later points stay at full duty.
struct CurveSeed {
  uint8_t t[5], d[4];
};
inline constexpr CurveSeed kCpuFanThreePoint{{30, 50, 70, 80, 90}, {51, 128, 255, 255}};
inline constexpr CurveSeed kCpuFanTwoPoint{{35, 75, 80, 85, 90}, {153, 255, 255, 255}};
inline constexpr CurveSeed kChassisFanThreePoint{{25, 45, 65, 75, 90}, {51, 115, 255, 255}};
inline constexpr CurveSeed kChassisFanTwoPoint{{30, 70, 80, 85, 90}, {153, 255, 255, 255}};
inline constexpr uint8_t kTurboOffsets[5] = {5, 5, 5, 0, 0};   // earlier: the fan speeds up sooner
inline constexpr uint8_t kSilentOffsets[5] = {5, 5, 5, 0, 0};  // later
// The overclocking settings ("VARSTORE_OCMR_SETTINGS_NAME").
inline constexpr size_t kFanCurvesSize = 56;
inline constexpr const efi::Guid& kOcSettingsGuid = efi::kOcSettingsVariableGuid;
inline constexpr size_t kOcSettingsSize = 32;

// The simulated machine figures the board reports beside the real processor name and memory size.
inline constexpr uint32_t kSimulatedCpuMhz = 3600;
inline constexpr uint32_t kSimulatedApuTenthsMhz = 19000;
inline constexpr uint32_t kSimulatedMemoryMhz = 3200;
inline constexpr uint32_t kSimulatedBusMhz = 100;

// A test-only variable ("VornPostMessage", UTF-16 text without terminator): while it exists the
// board prints it as a POST message, as another driver would, before it hands POST over.
inline constexpr efi::Guid kPostMessageTrialGuid = {
    0x2B7E4C19, 0x5D3A, 0x4F86, {0xA1, 0x0C, 0x6E, 0x93, 0x28, 0xD7, 0x4B, 0x15}};
// Longer texts are cut: a POST message is a line or two.
inline constexpr size_t kPostMessageTrialMaxChars = 160;

// The registers the board simulates for the setup driver (board/register_simulation.h): the fan
// headers' control block, and PCI configuration through ECAM, where only the processor's memory
// controller functions answer.
inline constexpr uint64_t kFanHeaderControlBase = 0xFEC30000;
inline constexpr uint64_t kFanHeaderControlSize = 0x10;
inline constexpr uint64_t kEcamBase = 0xF8000000;
// 64 buses of 1 MiB: the range ends below the I/O APIC and the fan headers.
inline constexpr uint64_t kEcamSize = uint64_t{64} << 20;

// The simulated processor's memory controller (board/memory_controller.h): the board's embedded
// controller reports its type at this register, 1 being the two-channel controller whose address
// map and DRAM functions sit at bus 0, device 0x18, functions 1 and 2.
inline constexpr uint32_t kBoardTypeRegister = 0x83B0;
inline constexpr uint8_t kBoardTypeTwoChannelController = 1;
inline constexpr uint16_t kProcessorVendorId = 0x1022;
inline constexpr uint16_t kAddressMapDeviceId = 0x1601, kDramControllerDeviceId = 0x1602;
// What the memory modules' own timings give at kSimulatedMemoryMhz, in clock cycles: what the
// controller runs with where the tuning form leaves a timing on Auto.
struct DramTimings {
  uint8_t casLatency, rasToCas, rowPrecharge, rowActive;
};
inline constexpr DramTimings kModuleTimings{16, 18, 18, 36};

}  // namespace vorn::board
