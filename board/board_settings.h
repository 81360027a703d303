// The reference board's facts, in one place: what a port to a real board changes first.
#pragma once

#include <cstdint>

#include "platform/uefi/base.h"

namespace vorn::board {

// The setup driver's file in the setup volume (tools' volume manifest, driver/setup_volume.json).
inline constexpr efi::Guid kSetupDriverFileGuid = {
    0x320A5CF7, 0x0DA5, 0x428D, {0xB7, 0xFA, 0xBA, 0xF4, 0xFF, 0x8E, 0xB6, 0x51}};

// The emulator's debug console (isa-debugcon): every byte written to it lands in the trace file.
inline constexpr uint16_t kDebugConsolePort = 0x402;

// The watchdog the firmware arms before it starts a boot application; zero stops it.
inline constexpr uintptr_t kWatchdogOff = 0;

}  // namespace vorn::board
