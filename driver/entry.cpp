// A placeholder for the setup driver's entry until the engine's entry takes its place: it says
// through the trace that the driver was dispatched.
#include "platform/runtime/image_main.h"
#include "platform/services/status_code.h"

efi::Status VornDriverMain(efi::Handle, efi::SystemTable*) {
  (void)vorn::ReportDebugText("vorn: setup driver dispatched\n");
  return efi::status::kSuccess;
}
