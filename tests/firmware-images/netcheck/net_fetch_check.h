// A check of the internet update's client for the network test image: when the test variable is
// present at entry, the driver runs the whole fetch through the client protocols (DHCP, DNS, HTTP
// index, archive, unzip, USB copy) and traces every step.
#pragma once

#include "platform/uefi/base.h"

namespace vorn::netcheck {

// "VornNetFetchCheck" under this GUID asks for the check; nothing else writes it.
inline constexpr efi::Guid kNetFetchCheckGuid = {
    0x6E1C4B0A, 0x93D2, 0x4F5E, {0x8A, 0x47, 0x2B, 0x19, 0xC6, 0x0D, 0x75, 0xE3}};

void RunNetFetchCheckIfAsked(efi::Handle image);

}  // namespace vorn::netcheck
