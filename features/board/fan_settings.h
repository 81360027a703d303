// The fan records meet the firmware here: the calibration variables, the board's fan I/O protocol,
// and the fan-settings protocol through which other drivers read the two current records.
#pragma once

#include "features/board/fan_curves.h"
#include "platform/uefi/base.h"

namespace vorn::features::fans {

inline constexpr efi::Guid kFanSettingsProtocolGuid = {
    0x668A01C6, 0x3A88, 0x4C0A, {0x91, 0x52, 0xA1, 0xB8, 0x3F, 0xB8, 0x41, 0x96}};
inline constexpr efi::Guid kFanCalibrateDataGuid = {
    0x948343AC, 0xA700, 0x4FAB, {0x91, 0xC1, 0xAC, 0x27, 0xC1, 0x6A, 0x0C, 0xC3}};

// The records for as long as setup runs.
FanState& Fans();

// Rebuilds the records from "ZFan" and "ZFanConfig" (working-cache bytes) and the calibration
// variables, and publishes them; the protocol is installed once, since its interface is the records
// themselves. False, records untouched, when either variable is missing or short.
bool FanVariablesLoad(MutableBytes zfan, Bytes zfanConfig);

// Stores the choice in "ZFan" and programs the fan through the fan I/O protocol when there is one.
bool FanApplySettings(MutableBytes zfan, uint32_t fanId, FanMode mode, const FanCurve& manual, CurveMark type,
                      bool fanOff);

// Forgets the published handle and uninstalls the protocol (setup teardown).
void FanSettingsUnpublish();

}  // namespace vorn::features::fans
