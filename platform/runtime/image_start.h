// Readies a freshly loaded image before any of its own code runs: applies the image's
// relocations, runs the static constructors and binds the service wrappers to the system table.
#pragma once

#include "platform/uefi/system_table.h"

namespace vorn::runtime {

// Fails with EFI_LOAD_ERROR when the image holds a relocation of a kind it cannot apply.
efi::Status StartImage(efi::Handle image, efi::SystemTable* system);

}  // namespace vorn::runtime
