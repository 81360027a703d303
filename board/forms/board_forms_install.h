// Publishes the board's forms: a handle with a device path of its own and HII Config Access for
// "Setup", and the forms' package list registered under that handle.
#pragma once

#include "platform/base/result.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::board {

// The HII handle of the board's package list.
Result<efi::HiiHandle> BoardFormsInstall();

}  // namespace vorn::board
