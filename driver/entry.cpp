// A stand-in for the setup driver's entry until the engine's entry takes its place: it says
// through the trace that the driver was dispatched and whether the firmware's loader gave its image
// handle the driver's HII package list.
#include <cstdio>

#include "platform/runtime/image_main.h"
#include "platform/services/firmware.h"
#include "platform/services/status_code.h"
#include "platform/uefi/protocols/hii.h"

efi::Status VornDriverMain(efi::Handle image, efi::SystemTable*) {
  using namespace vorn;
  (void)ReportDebugText("vorn: setup driver dispatched\n");
  auto packages = fw::HandleProtocol<efi::HiiPackageListHeader>(image, efi::kHiiPackageListProtocolGuid);
  char line[96];
  if (packages)
    snprintf(line, sizeof line, "vorn: HII package list on the image handle, %u bytes\n", (*packages)->packageLength);
  else
    snprintf(line, sizeof line, "vorn: no HII package list on the image handle\n");
  (void)ReportDebugText(line);
  return efi::status::kSuccess;
}
