// The wired link: an address, mask and router from a DHCP server (or from a DHCP4 session that is
// already bound), returned as the interface configuration the DNS and HTTP clients use.
#pragma once

#include "platform/base/result.h"
#include "platform/uefi/protocols/network.h"

namespace vorn::net {

// How long a lease may take.
inline constexpr uint64_t kDhcpWait100ns = 110'000'000;  // 11 s

// Cable_Init. On success `config` holds the lease and one default route through its router in a
// new pool block. Fails with EFI_TIMEOUT when no lease came, and EFI_NO_MAPPING when the session
// ended unbound.
Result<void> CableInit(efi::Handle image, efi::Handle controller, efi::Ip4IpConfigData& config);

}  // namespace vorn::net
