// The flash driver every firmware image of this board carries: the flash utility loads it from the
// image it is about to write, and it installs the interface that checks and writes that image on
// the board's flash part. It runs no code of its own before that.
#include "board/flash/flash_part.h"
#include "board/flash/flash_update_service.h"
#include "platform/runtime/image_main.h"

efi::Status VornDriverMain(efi::Handle, efi::SystemTable*) {
  const auto installed = vorn::board::FlashUpdateInstall(vorn::board::FlashPartRead());
  return installed ? efi::status::kSuccess : installed.status();
}
