// A check of the PPPoE client for the network test image: when the test variable is present at
// entry, the driver brings a PPPoE session up through the client's interface with the login the
// variable holds (any bytes, as the link carries them), traces every step (never the login), and stops.
#pragma once

#include "platform/uefi/base.h"

namespace vorn::netcheck {

// "VornPppoeCheck" under this GUID holds the login name, a NUL and the password; only tests write it.
inline constexpr efi::Guid kPppoeCheckGuid = {
    0x3F6A2D81, 0x5B7C, 0x4E19, {0x9C, 0x2E, 0x61, 0xD4, 0x0B, 0x8A, 0x37, 0xF5}};

void RunPppoeCheckIfAsked(efi::Handle image);

}  // namespace vorn::netcheck
