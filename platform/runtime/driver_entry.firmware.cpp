// The PE entry point of the setup driver.
#include "platform/runtime/image_main.h"
#include "platform/runtime/image_start.h"

extern "C" EFIAPI efi::Status VornDriverEntry(efi::Handle image, efi::SystemTable* system) {
  const efi::Status started = vorn::runtime::StartImage(image, system);
  if (efi::IsError(started)) return started;
  return VornDriverMain(image, system);
}
