/*
 * Stores fixed fan calibration figures whenever the calibration signal's protocol is installed.
 * Arm ties an event to that protocol, the firmware then runs Signalled, and Signalled calls
 * Calibrate and traces the outcome.
 */
#include "board/fan_calibration.h"

#include <array>

#include "board/forms/board_forms.h"
#include "board/trace_route.h"
#include "platform/uefi/protocols/fan_settings.h"

namespace vorn::board {
namespace {

constexpr uint32_t kNvBs = efi::variable_attribute::kNonVolatile | efi::variable_attribute::kBootServiceAccess;
// The lowest steady duty of the board's two fans, in percent, and the control type they run as.
constexpr std::array<uint8_t, 2> kLowestPercent = {18, 24};
constexpr std::array<uint32_t, 2> kCalibratedFor = {efi::kFanCalibratedTypeThree, efi::kFanCalibratedTypeThree};

}  // namespace

Result<void> FanCalibration::Arm() {
  // Callback is the highest task level at which variable services may be used, and Signalled
  // writes variables.
  event_ = TRY(fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, Signalled, this));
  return Check(fw::Boot().RegisterProtocolNotify(&efi::kFanOptimizeSignalGuid, event_.get(), &registration_));
}

Result<void> FanCalibration::Calibrate() {
  // The data goes first, so the flag is not written when storing the figures has failed.
  TRY_STATUS(fw::Runtime().SetVariable(efi::kFanCalibrateDataName, &efi::kFanCalibrateDataGuid, kNvBs,
                                       sizeof kLowestPercent, kLowestPercent.data()));
  return Check(fw::Runtime().SetVariable(efi::kFanCalibrateFlagName, &kSetupVariableGuid, kNvBs, sizeof kCalibratedFor,
                                         kCalibratedFor.data()));
}

void EFIAPI FanCalibration::Signalled(efi::Event, void*) {
  // A notification can't return a status, so the debug console is where a failure shows.
  const auto done = Calibrate();
  WriteDebugConsole(done ? "vorn-board: fans calibrated\n" : "vorn-board: fan calibration failed\n");
}

}  // namespace vorn::board
