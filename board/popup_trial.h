// A trial of the setup driver's popups, used by the emulator tests: while a test-only variable
// exists, the board answers one of the driver's signals as another driver would and writes each
// outcome to the trace. At "POST goes on": a Yes/No box, a progress box, a menu of its own
// strings, a masked entry and a timed box. At "setup entered": a Yes/No box, a progress box and
// the menu, which the setup then draws graphically. A second test-only variable has the board
// print a POST message of its own before it hands POST over.
#pragma once

#include "platform/base/result.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/hii.h"
#include "platform/uefi/protocols/post_services.h"

namespace vorn::board {

class PopupTrial {
 public:
  PopupTrial() = default;
  PopupTrial(const PopupTrial&) = delete;
  PopupTrial& operator=(const PopupTrial&) = delete;

  // Waits for the signal when the variable exists; EFI_NOT_FOUND when it does not.
  Result<void> Arm(efi::HiiHandle strings);
  Result<void> ArmInSetup(efi::HiiHandle strings);

 private:
  Result<void> ArmFor(const efi::Char16* variable, const efi::Guid& signal, efi::HiiHandle strings);
  static void EFIAPI Signalled(efi::Event event, void* context);
  void Run();
  void RunAtPost(efi::PostServicesProtocol& post);
  void RunInSetup(efi::PostServicesProtocol& post);

  fw::EventHandle event_;
  void* registration_ = nullptr;
  efi::HiiHandle strings_ = nullptr;
  bool done_ = false;
  bool inSetup_ = false;
};

// Prints the text of the test-only "VornPostMessage" variable through the POST services' message
// slot; EFI_NOT_FOUND when the variable does not exist, else the slot's status.
Result<void> PostMessageTrial();

}  // namespace vorn::board
