// PPP frames inside a PPPoE session: the protocol field, control packets {code, identifier,
// length, data} and their option lists. Every length is checked against the bytes received;
// what does not add up is malformed and dropped by the caller.
#pragma once

#include <cstdint>
#include <vector>

#include "netupdate/ppp/wire.h"

namespace vorn::ppp {

namespace protocol {
inline constexpr uint16_t kIpv4 = 0x0021;
inline constexpr uint16_t kIpcp = 0x8021;
inline constexpr uint16_t kLcp = 0xC021;
inline constexpr uint16_t kPap = 0xC023;
inline constexpr uint16_t kChap = 0xC223;
}  // namespace protocol

enum class Code : uint8_t {
  ConfigureRequest = 1,
  ConfigureAck = 2,
  ConfigureNak = 3,
  ConfigureReject = 4,
  TerminateRequest = 5,
  TerminateAck = 6,
  CodeReject = 7,
  ProtocolReject = 8,
  EchoRequest = 9,
  EchoReply = 10,
  DiscardRequest = 11,
};

// The largest PPP frame (protocol field and packet) that fits a PPPoE session on Ethernet.
inline constexpr size_t kMaxPppFrame = 1492;
inline constexpr size_t kControlHeaderSize = 4;
inline constexpr size_t kProtocolFieldSize = 2;
inline constexpr size_t kMaxControlPacket = kMaxPppFrame - kProtocolFieldSize;

struct PppFrame {
  uint16_t protocol = 0;
  Bytes information;
};

struct ControlPacket {
  uint8_t code = 0;
  uint8_t identifier = 0;
  Bytes data;   // behind the header, up to the packet's Length (padding dropped)
  Bytes whole;  // header and data
};

struct Option {
  uint8_t type = 0;
  Bytes value;
  Bytes whole;
};
using Options = std::vector<Option>;

// The protocol field may arrive compressed to one byte (an odd first byte).
Result<PppFrame> ParsePppFrame(Bytes payload);
// Refuses a Length below the header or beyond the bytes received.
Result<ControlPacket> ParseControlPacket(Bytes information);
// Refuses an option shorter than its own header or running past the data.
Result<Options> ParseOptions(Bytes data);

// A packet of at most kMaxControlPacket bytes; longer data is cut there.
Frame BuildControlPacket(uint8_t code, uint8_t identifier, Bytes data);
inline Frame BuildControlPacket(Code code, uint8_t identifier, Bytes data) {
  return BuildControlPacket(uint8_t(code), identifier, data);
}

void PutOption(Frame& out, uint8_t type, Bytes value);
void PutOption16(Frame& out, uint8_t type, uint16_t value);
void PutOption32(Frame& out, uint8_t type, uint32_t value);

}  // namespace vorn::ppp
