// The fan records meet the firmware here: the calibration variables, the board's fan I/O protocol,
// and the fan-settings protocol through which other drivers read the two current records.
#pragma once

#include "features/board/fan_curves.h"
#include "platform/uefi/base.h"

namespace vorn::features::fans {

using efi::kFanCalibrateDataGuid;
using efi::kFanSettingsProtocolGuid;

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
