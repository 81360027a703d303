// The frame translations that carry the firmware's IPv4 traffic inside the setup driver's PPPoE
// session: an Ethernet IPv4 frame becomes a session frame to the concentrator and back, and an ARP
// question is answered here, since every neighbour on a PPPoE link is the concentrator.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/base/bytes.h"
#include "platform/uefi/protocols/pppoe_session.h"

namespace vorn::board {

using MacBytes = std::array<uint8_t, 6>;

inline constexpr size_t kEthernetHeaderSize = 14;
inline constexpr size_t kSessionHeaderSize = 6 + 2;  // PPPoE header and PPP protocol
// The IPv4 packet a session frame on a 1500-byte Ethernet can carry.
inline constexpr size_t kSessionMtu = 1492;
inline constexpr size_t kLargestSessionFrame = kEthernetHeaderSize + kSessionHeaderSize + kSessionMtu;

namespace ether_type {
inline constexpr uint16_t kIpv4 = 0x0800;
inline constexpr uint16_t kArp = 0x0806;
inline constexpr uint16_t kPppoeSession = 0x8864;
}  // namespace ether_type

// The session as the published record names it; only a record that says "up" gives one.
struct SessionLink {
  MacBytes own{};
  MacBytes server{};
  std::array<uint8_t, 2> sessionId{};
};
std::optional<SessionLink> SessionOf(const efi::VornPppoeData& record);

// The EtherType of a whole Ethernet frame, when it has a header.
std::optional<uint16_t> EtherTypeOf(Bytes frame);

// An Ethernet IPv4 frame as a session frame to the concentrator, written to `out`; its size, or
// nothing when the packet is malformed or does not fit the session.
std::optional<size_t> WrapIpv4(Bytes frame, const SessionLink& link, MutableBytes out);

// A session frame that carries IPv4 from the concentrator, turned in place into the Ethernet IPv4
// frame the stack expects; its new size, or nothing for any other frame (which passes on as it is).
std::optional<size_t> UnwrapIpv4(MutableBytes frame, const SessionLink& link);

// The reply to an ARP request for another station's address: it is at the concentrator. Nothing
// for replies, probes without a sender address and questions about the sender itself.
std::optional<size_t> AnswerArp(Bytes frame, const SessionLink& link, MutableBytes out);

}  // namespace vorn::board
