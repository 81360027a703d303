// The board's fan calibration: when the setup's "Optimize All" installs the calibration signal,
// the board measures (here: simulates) each fan's lowest steady speed and stores it in
// "FanCalibrateData" with "FanCalibrateFlag", before the installation returns. Simulated: a real
// board spins each fan down until it stalls.
#pragma once

#include "platform/base/result.h"
#include "platform/services/firmware.h"

namespace vorn::board {

class FanCalibration {
 public:
  FanCalibration() = default;
  FanCalibration(const FanCalibration&) = delete;
  FanCalibration& operator=(const FanCalibration&) = delete;

  // Listens for the signal as long as the object lives.
  Result<void> Arm();
  // What one calibration writes.
  static Result<void> Calibrate();

 private:
  static void EFIAPI Signalled(efi::Event event, void* context);

  fw::EventHandle event_;
  void* registration_ = nullptr;
};

}  // namespace vorn::board
