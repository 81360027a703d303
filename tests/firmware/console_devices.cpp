#include "tests/firmware/console_devices.h"

#include "tests/firmware/frame_buffer.h"
#include "tests/firmware/protocol_database.h"

namespace vorn::testfw {

ConsoleDevices::ConsoleDevices(ProtocolDatabase& protocols, EventQueue& events, efi::SystemTable& system,
                               FrameBuffer* graphics)
    : in_(events) {
  protocols.InstallMultiple(&inHandle_, {{&efi::kSimpleTextInputProtocolGuid, in_.Plain()},
                                         {&efi::kSimpleTextInputExProtocolGuid, in_.Extended()}});
  protocols.Install(&outHandle_, &efi::kSimpleTextOutputProtocolGuid, out_.Protocol());
  if (graphics != nullptr) protocols.Install(&outHandle_, &efi::kGraphicsOutputProtocolGuid, graphics->Protocol());
  protocols.Install(&errHandle_, &efi::kSimpleTextOutputProtocolGuid, err_.Protocol());
  system.consoleInHandle = inHandle_;
  system.conIn = in_.Plain();
  system.consoleOutHandle = outHandle_;
  system.conOut = out_.Protocol();
  system.standardErrorHandle = errHandle_;
  system.stdErr = err_.Protocol();
}

}  // namespace vorn::testfw
