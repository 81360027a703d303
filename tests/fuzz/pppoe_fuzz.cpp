// Frames from the access concentrator: the PPPoE header and its tags, then the PPP frame inside a
// session, its control packet and the packet's options. Each layer must lie inside the one before.
#include <cstddef>
#include <cstdint>

#include "netupdate/ppp/ppp_packet.h"
#include "netupdate/ppp/pppoe_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn::ppp;
  const vorn::Bytes ethernet(data, size);
  const auto frame = ParsePppoeFrame(ethernet);
  if (frame) {
    (void)ParseTags(frame->payload);
  }
  // The same bytes as a session's payload, so that the PPP readers are reached without a valid
  // PPPoE header in front.
  const auto ppp = ParsePppFrame(frame ? frame->payload : ethernet);
  if (!ppp) return 0;
  const auto packet = ParseControlPacket(ppp->information);
  if (!packet) return 0;
  (void)ParseOptions(packet->data);
  return 0;
}
