// The fan page: the user picks one of the two fans, its profile (Standard, Silent, Turbo, Full
// Speed, Manual), drags the three middle points of a Manual curve on the fan-curve chart, switches
// the chassis fan between its control types and lets it stop, and applies or undoes the changes.
// A profile change is applied at once; a Manual curve waits for Apply. "Optimize All" asks the
// board's fan driver to calibrate the fans and reloads them.
#pragma once

#include <cstdint>

#include "platform/uefi/protocols/fan_settings.h"

namespace vorn::features {

// F6: opens the page while the Advanced or the dashboard root is the main page.
void FanPageHotKey();
// Builds the page afresh from the fan records and shows it.
void FanPageOpen();
void FanPageRelease();

// Fan records and chart pixels. The fan page's curve area is 495 x 246 pixels.
inline constexpr int32_t kFanPageChartWidth = 495;
inline constexpr int32_t kFanPageChartHeight = 246;
efi::FanCurve FanCurveToChart(const efi::FanCurve& values, int32_t width, int32_t height);
efi::FanCurve FanCurveFromChart(const efi::FanCurve& positions);
efi::FanRecord FanRecordToChart(const efi::FanRecord& record);

}  // namespace vorn::features
