#include "netupdate/ppp/ppp_packet.h"

#include <algorithm>

namespace vorn::ppp {
namespace {
constexpr size_t kOptionHeaderSize = 2;
constexpr uint8_t kProtocolFieldEndBit = 0x01;
}  // namespace

Result<PppFrame> ParsePppFrame(Bytes payload) {
  ByteReader in(payload);
  PppFrame frame;
  const uint8_t first = TRY(in.U8());
  if (first & kProtocolFieldEndBit) {
    frame.protocol = first;
  } else {
    frame.protocol = uint16_t(first << 8 | TRY(in.U8()));
  }
  frame.information = in.Rest();
  return frame;
}

Result<ControlPacket> ParseControlPacket(Bytes information) {
  ByteReader in(information);
  ControlPacket packet;
  packet.code = TRY(in.U8());
  packet.identifier = TRY(in.U8());
  const uint16_t length = TRY(Net16(in));
  if (length < kControlHeaderSize) return Fail(efi::status::kProtocolError);
  packet.data = TRY(in.Take(length - kControlHeaderSize));
  packet.whole = information.first(length);
  return packet;
}

Result<Options> ParseOptions(Bytes data) {
  ByteReader in(data);
  Options options;
  while (!in.AtEnd()) {
    const size_t start = in.Offset();
    Option option;
    option.type = TRY(in.U8());
    const uint8_t length = TRY(in.U8());
    if (length < kOptionHeaderSize) return Fail(efi::status::kProtocolError);
    option.value = TRY(in.Take(length - kOptionHeaderSize));
    option.whole = data.subspan(start, length);
    options.push_back(option);
  }
  return options;
}

Frame BuildControlPacket(uint8_t code, uint8_t identifier, Bytes data) {
  const Bytes kept = data.first(std::min(data.size(), kMaxControlPacket - kControlHeaderSize));
  Frame packet;
  packet.reserve(kControlHeaderSize + kept.size());
  packet.push_back(code);
  packet.push_back(identifier);
  PutNet16(packet, uint16_t(kControlHeaderSize + kept.size()));
  PutBytes(packet, kept);
  return packet;
}

void PutOption(Frame& out, uint8_t type, Bytes value) {
  out.push_back(type);
  out.push_back(uint8_t(kOptionHeaderSize + value.size()));
  PutBytes(out, value);
}

void PutOption16(Frame& out, uint8_t type, uint16_t value) {
  const uint8_t bytes[] = {uint8_t(value >> 8), uint8_t(value)};
  PutOption(out, type, bytes);
}

void PutOption32(Frame& out, uint8_t type, uint32_t value) {
  const uint8_t bytes[] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  PutOption(out, type, bytes);
}

}  // namespace vorn::ppp
