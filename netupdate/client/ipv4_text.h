// Dotted IPv4 text, as the fixed-address settings type it, turned into an address.
#pragma once

#include <optional>
#include <string_view>

#include "platform/uefi/protocols/network.h"

namespace vorn::net {

// At most this many characters of the text are looked at.
inline constexpr size_t kIpv4TextLimit = 127;

// Leading blanks, four decimal numbers of at most 255 joined by dots, then the end or a blank.
// Anything else gives nothing.
std::optional<efi::Ipv4Address> ParseIpv4(std::u16string_view text);

}  // namespace vorn::net
