// The mains of the firmware images. The runtime's entry glue readies an image (relocations, static
// constructors, the service binding) and then calls one of these, which the image's own layer
// defines: the setup driver in driver/, the board and the test images as applications.
#pragma once

#include "platform/uefi/system_table.h"

// The setup driver's main; its status is the status of the driver's entry point.
efi::Status VornDriverMain(efi::Handle image, efi::SystemTable* system);

// An application's main (the reference board, test images); its status is the image's exit status.
efi::Status VornApplicationMain(efi::Handle image, efi::SystemTable* system);
