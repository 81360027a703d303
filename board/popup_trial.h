// A trial of the setup driver's POST popups, used by the emulator tests: while the test-only
// variable exists, the board answers the driver's "POST goes on" signal as another driver would,
// with a Yes/No box, a progress box, a menu of its own strings, a masked entry and a timed box,
// and writes each outcome to the trace.
#pragma once

#include "platform/base/result.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::board {

class PopupTrial {
 public:
  PopupTrial() = default;
  PopupTrial(const PopupTrial&) = delete;
  PopupTrial& operator=(const PopupTrial&) = delete;

  // Waits for the signal when the variable exists; EFI_NOT_FOUND when it does not.
  Result<void> Arm(efi::HiiHandle strings);

 private:
  static void EFIAPI Signalled(efi::Event event, void* context);
  void Run();

  fw::EventHandle event_;
  void* registration_ = nullptr;
  efi::HiiHandle strings_ = nullptr;
  bool done_ = false;
};

}  // namespace vorn::board
