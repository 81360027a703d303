// The reference board's facts, in one place: what a port to a real board changes first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/uefi/base.h"

namespace vorn::board {

// The setup driver's file in the setup volume (tools' volume manifest, driver/setup_volume.json).
inline constexpr efi::Guid kSetupDriverFileGuid = {
    0x320A5CF7, 0x0DA5, 0x428D, {0xB7, 0xFA, 0xBA, 0xF4, 0xFF, 0x8E, 0xB6, 0x51}};

// The emulator's debug console (isa-debugcon): every byte written to it lands in the trace file.
inline constexpr uint16_t kDebugConsolePort = 0x402;

// The watchdog the firmware arms before it starts a boot application; zero stops it.
inline constexpr uintptr_t kWatchdogOff = 0;

// ---- Boot options -------------------------------------------------------------------------------

// The boot target on the system partition of the default disk (a test program that says it was
// booted), and the option number and name the board gives it.
inline constexpr std::u16string_view kBootTargetFile = u"\\EFI\\VORN\\TARGET.EFI";
inline constexpr uint16_t kBootTargetOption = 0x0100;
inline constexpr std::u16string_view kBootTargetDescription = u"Vorn boot target";
// The host firmware's own menu application, which the board keeps out of the boot order.
inline constexpr efi::Guid kFirmwareMenuFileGuid = {
    0x462CAA21, 0x7614, 0x4503, {0x83, 0x6E, 0x8A, 0xB6, 0xF4, 0x66, 0x23, 0x31}};

// ---- What the setup driver reads of the board ----------------------------------------------------

// Seconds the POST screen waits for a setup key before it boots ("BootTimeout", the board's own).
inline constexpr uint16_t kBootTimeoutSeconds = 3;
inline constexpr efi::Guid kBootTimeoutGuid = {
    0xBC31ACEF, 0x5CF3, 0x49D2, {0xAC, 0x8A, 0x7E, 0x00, 0x01, 0xAD, 0x29, 0xC6}};

// The setup driver's own variable ("ZOLWVKSetup", 81 bytes): two password fields, then the
// quiet-boot mode at byte 80: 0 the text POST screen, 1 the logo, 2 the logo scaled to the screen.
inline constexpr efi::Guid kEngineVariableGuid = {
    0xC811FA38, 0x42C8, 0x4579, {0xA9, 0xBB, 0x60, 0xE9, 0x4E, 0xDD, 0xFB, 0x34}};
inline constexpr size_t kEngineVariableSize = 81;
inline constexpr size_t kQuietBootModeByte = 80;
inline constexpr uint8_t kQuietBootMode = 2;

// The board's item switches ("SIBoardItemControl", 29 bytes); byte 7 non-zero keeps the POST
// prompt beneath the logo.
inline constexpr efi::Guid kBoardItemControlGuid = {
    0x0024FD50, 0x3BC1, 0x436C, {0xBD, 0xDD, 0x2C, 0x92, 0x51, 0x5C, 0x12, 0x85}};
inline constexpr size_t kBoardItemControlSize = 29;
inline constexpr size_t kPostPromptByte = 7;

}  // namespace vorn::board
