// The board's overclocking profiles: a ".CMO" file holds a header naming this board and its
// processor family, then the overclocking bytes of "Setup". The codec makes one from the setup's
// current settings and applies one to them, both through the setup services; the tuning form's
// "O.C. Profile" row opens the setup's profile page with it.
#pragma once

#include <cstdint>

#include "platform/base/bytes.h"
#include "platform/uefi/base.h"

namespace vorn::board {

// The codec the profile page calls: mode 0 loads (*buffer, *size: the file; 0 done, -1 damaged,
// -2 another board, -3 another processor family, -4 no setup to apply it to), mode 1 saves
// (*buffer, *size: the board's copy of the new file, valid until the next call).
int64_t EFIAPI OcProfileCallback(uintptr_t mode, uintptr_t* size, void** buffer);

// The board form's callback for its "O.C. Profile" row: runs the page through the setup services.
efi::Status OcProfileLaunch();

}  // namespace vorn::board
