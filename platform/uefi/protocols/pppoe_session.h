// The record the setup driver publishes on its image handle while a PPPoE session is up, so that
// the firmware's network path can carry IPv4 inside the session.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kVornPppoeDataGuid = {
    0xA9ED37BF, 0x4A20, 0x469B, {0x86, 0xC2, 0xB9, 0x0F, 0xB6, 0xF3, 0xF7, 0xF4}};

// Bytes 14 and 20 hold host-order values, byte 18 the session id as on the wire.
struct VornPppoeData {
  uint8_t sessionUp;
  uint8_t ownMac[6];
  uint8_t serverMac[6];
  uint8_t reserved;
  uint16_t etherType;   // 0x8864
  uint8_t versionType;  // 0x11
  uint8_t code;         // 0x00
  uint8_t sessionId[2];
  uint16_t pppProtocol;  // 0x0021
} __attribute__((packed));
static_assert(sizeof(VornPppoeData) == 22);
static_assert(offsetof(VornPppoeData, etherType) == 14);
static_assert(offsetof(VornPppoeData, sessionId) == 18);
static_assert(offsetof(VornPppoeData, pppProtocol) == 20);

}  // namespace efi
