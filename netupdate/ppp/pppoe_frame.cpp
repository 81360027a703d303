#include "netupdate/ppp/pppoe_frame.h"

#include <algorithm>

namespace vorn::ppp {
namespace {

constexpr size_t kTagHeaderSize = 4;

Result<Mac> ReadMac(ByteReader& in) {
  const Bytes raw = TRY(in.Take(sizeof(Mac)));
  Mac mac;
  std::copy(raw.begin(), raw.end(), mac.begin());
  return mac;
}

}  // namespace

Result<PppoeFrame> ParsePppoeFrame(Bytes ethernetFrame) {
  ByteReader in(ethernetFrame);
  PppoeFrame frame;
  frame.destination = TRY(ReadMac(in));
  frame.source = TRY(ReadMac(in));
  frame.etherType = TRY(Net16(in));
  if (TRY(in.U8()) != kPppoeVersionType) return Fail(efi::status::kProtocolError);
  frame.code = TRY(in.U8());
  frame.sessionId = TRY(Net16(in));
  const uint16_t length = TRY(Net16(in));
  frame.payload = TRY(in.Take(length));
  return frame;
}

Result<std::vector<Tag>> ParseTags(Bytes payload) {
  ByteReader in(payload);
  std::vector<Tag> tags;
  while (!in.AtEnd()) {
    if (in.Remaining() < kTagHeaderSize) return Fail(efi::status::kProtocolError);
    Tag t;
    t.type = TRY(Net16(in));
    const uint16_t length = TRY(Net16(in));
    t.value = TRY(in.Take(length));
    if (t.type == tag::kEndOfList) {
      if (length != 0) return Fail(efi::status::kProtocolError);
      break;
    }
    tags.push_back(t);
  }
  return tags;
}

bool TagList::Add(uint16_t type, Bytes value) {
  if (bytes.size() + kTagHeaderSize + value.size() > kMaxTagPayload) return false;
  PutNet16(bytes, type);
  PutNet16(bytes, uint16_t(value.size()));
  PutBytes(bytes, value);
  return true;
}

Frame BuildPppoeFrame(uint16_t etherType, PppoeCode code, const Mac& destination, const Mac& source, uint16_t sessionId,
                      Bytes payload) {
  const Bytes kept = payload.first(std::min(payload.size(), kMaxPppoePayload));
  Frame frame;
  frame.reserve(kFrameHeaderSize + kept.size());
  PutBytes(frame, destination);
  PutBytes(frame, source);
  PutNet16(frame, etherType);
  frame.push_back(kPppoeVersionType);
  frame.push_back(uint8_t(code));
  PutNet16(frame, sessionId);
  PutNet16(frame, uint16_t(kept.size()));
  PutBytes(frame, kept);
  return frame;
}

}  // namespace vorn::ppp
