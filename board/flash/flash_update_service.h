// The flash driver's interface (FlashUpdateProtocol) over the board's simulated flash part. The
// board installs one for the firmware it runs; every image carries a driver that installs its own,
// which the flash utility starts before it checks and writes that image. The interface's calls
// carry no instance, so an image holds one service.
#pragma once

#include "board/flash/firmware_identity.h"
#include "platform/base/result.h"
#include "platform/uefi/protocols/flash_update.h"

namespace vorn::board {

// Installs the interface on a new handle, its information block describing `running` until an
// image is checked.
Result<void> FlashUpdateInstall(const FirmwareIdentity& running);
// Takes it away again (the board's image ends); nothing when another driver took it already.
void FlashUpdateUninstall();

// The interface as installed, for tests.
efi::FlashUpdateProtocol& FlashUpdateInterface();

}  // namespace vorn::board
