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

// The emulator's USB tablet: a HID interface without boot protocol from this vendor, whose report
// is {u8 buttons, u16 x, u16 y, i8 wheel}, both axes 0 to kTabletAxisMax.
inline constexpr uint16_t kTabletVendorId = 0x0627;
inline constexpr uint16_t kTabletAxisMax = 0x7FFF;
// How often the USB bus driver asks the tablet for a report.
inline constexpr uintptr_t kTabletPollingMs = 10;

// The screen range of the pointer device until its reader sets one: the setup's own mode.
inline constexpr uint32_t kPointerRangeWidth = 1024;
inline constexpr uint32_t kPointerRangeHeight = 768;

}  // namespace vorn::board
