// From a firmware image in memory to a flashed chip: start the flash driver the image carries (it
// installs a fresh FlashUpdateProtocol), let it check the image, and write it while a bar follows
// the driver's progress counter. The flash page, the boot-time flash and the internet update share
// this path.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/bytes.h"
#include "platform/base/result.h"
#include "platform/uefi/protocols/flash_update.h"

namespace vorn::features {

// The tool name the platform is told before and after a write.
inline constexpr char16_t kFlashToolName[] = u"VornJxFlash";

// Loads the image's flash driver, and only once it has loaded takes the running interface away and
// starts it. Any failure leaves the running interface installed and nothing started.
Result<void> JxFlashStartImageDriver(Bytes file);
Result<efi::FlashUpdateProtocol*> FlashUpdateLocate();
// EFI_UNSUPPORTED when the driver refuses the image.
Result<void> JxFlashCheckImage(efi::FlashUpdateProtocol& flash, Bytes file);

// Receives the bar's value (how far the counter has come down) while the image is written.
using FlashProgressShow = void (*)(uint32_t done);
// Writes the image. A refusal fills `message` with the driver's error text and is EFI_UNSUPPORTED.
Result<void> JxFlashWriteImage(Bytes file, std::string& message, FlashProgressShow show);

}  // namespace vorn::features
