// PPPoE frames on Ethernet: the discovery exchange (PADI, PADO, PADR, PADS, PADT) with its tags,
// and session frames that carry PPP. Parsing checks every length against the frame received.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "netupdate/ppp/wire.h"

namespace vorn::ppp {

using Mac = std::array<uint8_t, 6>;
inline constexpr Mac kBroadcastMac = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

namespace ether {
inline constexpr uint16_t kDiscovery = 0x8863;
inline constexpr uint16_t kSession = 0x8864;
}  // namespace ether

enum class PppoeCode : uint8_t { Session = 0x00, Pado = 0x07, Padi = 0x09, Padr = 0x19, Pads = 0x65, Padt = 0xA7 };

namespace tag {
inline constexpr uint16_t kEndOfList = 0x0000;
inline constexpr uint16_t kServiceName = 0x0101;
inline constexpr uint16_t kAcName = 0x0102;
inline constexpr uint16_t kHostUniq = 0x0103;
inline constexpr uint16_t kAcCookie = 0x0104;
// Added by a relay between us and the concentrator; every answer carries it back unchanged.
inline constexpr uint16_t kRelaySessionId = 0x0110;
inline constexpr uint16_t kServiceNameError = 0x0201;
inline constexpr uint16_t kAcSystemError = 0x0202;
inline constexpr uint16_t kGenericError = 0x0203;
}  // namespace tag

inline constexpr uint8_t kPppoeVersionType = 0x11;
inline constexpr size_t kEthernetHeaderSize = 14;
inline constexpr size_t kPppoeHeaderSize = 6;
inline constexpr size_t kFrameHeaderSize = kEthernetHeaderSize + kPppoeHeaderSize;
// The payload a frame on a 1500-byte Ethernet may carry, and what discovery tags may fill.
inline constexpr size_t kMaxPppoePayload = 1492;
inline constexpr size_t kMaxTagPayload = 1484;

struct PppoeFrame {
  Mac destination{};
  Mac source{};
  uint16_t etherType = 0;
  uint8_t code = 0;
  uint16_t sessionId = 0;
  Bytes payload;  // as long as the PPPoE header says, never past the frame
};

struct Tag {
  uint16_t type = 0;
  Bytes value;
};

Result<PppoeFrame> ParsePppoeFrame(Bytes ethernetFrame);
// Up to End-Of-List or the payload's end; a tag running past the payload fails.
Result<std::vector<Tag>> ParseTags(Bytes payload);

struct TagList {
  // False when the tag would take the payload past kMaxTagPayload (it is left out).
  bool Add(uint16_t type, Bytes value);
  Frame bytes;
};

Frame BuildPppoeFrame(uint16_t etherType, PppoeCode code, const Mac& destination, const Mac& source, uint16_t sessionId,
                      Bytes payload);

}  // namespace vorn::ppp
