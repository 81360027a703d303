// The update client's settings: where the update servers are and which DNS server to ask when the
// link names none. A board port sets its own; the defaults live under the reserved ".test" domain
// and a documentation address, so that nothing here reaches a real server by accident.
#pragma once

#include <string_view>

#include "platform/uefi/protocols/network.h"

namespace vorn::net {

inline constexpr std::string_view kUpdateServerA = "update-a.vorn.test";
inline constexpr std::string_view kUpdateServerB = "update-b.vorn.test";
// The server that DNS_GetIdxIPbyName resolves.
inline constexpr std::string_view kIndexServer = kUpdateServerA;
inline constexpr efi::Ipv4Address kFallbackDnsServer = {{192, 0, 2, 53}};

// Bodies larger than these are refused before they are stored.
inline constexpr size_t kIndexSizeLimit = 64 * 1024;
inline constexpr size_t kArchiveSizeLimit = 80 * 1024 * 1024;

}  // namespace vorn::net
