// The consoles of the in-memory firmware: the keyboard on the console-in handle, the text screen on
// the console-out handle (with the graphics device beside it when there is one) and standard
// error, entered in the system table as the firmware enters them.
#pragma once

#include "platform/uefi/system_table.h"
#include "tests/firmware/key_input.h"
#include "tests/firmware/text_screen.h"

namespace vorn::testfw {

class FrameBuffer;
class ProtocolDatabase;

class ConsoleDevices {
 public:
  ConsoleDevices(ProtocolDatabase& protocols, EventQueue& events, efi::SystemTable& system, FrameBuffer* graphics);
  ConsoleDevices(const ConsoleDevices&) = delete;
  ConsoleDevices& operator=(const ConsoleDevices&) = delete;

  KeyInput& In() { return in_; }
  TextScreen& Out() { return out_; }
  TextScreen& Err() { return err_; }
  efi::Handle InHandle() const { return inHandle_; }
  efi::Handle OutHandle() const { return outHandle_; }
  efi::Handle ErrHandle() const { return errHandle_; }
  void ReleaseEvents() { in_.ReleaseEvents(); }

 private:
  KeyInput in_;
  TextScreen out_;
  TextScreen err_;
  efi::Handle inHandle_ = nullptr;
  efi::Handle outHandle_ = nullptr;
  efi::Handle errHandle_ = nullptr;
};

}  // namespace vorn::testfw
