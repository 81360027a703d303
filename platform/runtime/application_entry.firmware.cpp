// The PE entry point of an application image (the reference board, test images).
#include "platform/runtime/image_main.h"
#include "platform/runtime/image_start.h"

extern "C" EFIAPI efi::Status VornApplicationEntry(efi::Handle image, efi::SystemTable* system) {
  const efi::Status started = vorn::runtime::StartImage(image, system);
  if (efi::IsError(started)) return started;
  return VornApplicationMain(image, system);
}
