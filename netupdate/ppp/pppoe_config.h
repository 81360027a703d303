// The PPPoE configuration record that the update screens fill with the login before PPPOEInit,
// as it crosses the client's interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/uefi/protocols/network.h"

namespace vorn::ppp {

inline constexpr size_t kLoginFieldSize = 41;  // 40 characters and a NUL

struct PppoeConfig {
  uint8_t* serviceName;
  uint32_t serviceNameLength;
  uint8_t* acName;
  uint16_t acNameLength;
  uint8_t* acCookie;
  uint16_t acCookieLength;
  uint32_t retryCount;
  uint16_t currentProtocol;
  uint16_t configRequestLength;
  uint16_t mru;
  uint8_t useAccm;
  uint8_t useMru;
  uint8_t loginNameLength;
  uint8_t passwordLength;
  char loginName[kLoginFieldSize];
  char loginPassword[kLoginFieldSize];
  efi::Ipv4Address peerAddress;
  efi::Ipv4Address primaryDns;
  efi::Ipv4Address secondaryDns;
};
static_assert(offsetof(PppoeConfig, currentProtocol) == 48);
static_assert(offsetof(PppoeConfig, loginName) == 58);
static_assert(offsetof(PppoeConfig, loginPassword) == 99);
static_assert(offsetof(PppoeConfig, peerAddress) == 140);
static_assert(sizeof(PppoeConfig) == 152);

}  // namespace vorn::ppp
