#include "netupdate/ppp/lcp.h"

#include "netupdate/client/client_trace.h"

namespace vorn::ppp {
namespace {

namespace option {
constexpr uint8_t kMru = 1;
constexpr uint8_t kAccm = 2;
constexpr uint8_t kAuthentication = 3;
constexpr uint8_t kMagicNumber = 5;
constexpr uint8_t kProtocolCompression = 7;
constexpr uint8_t kAddressCompression = 8;
constexpr uint8_t kFcsAlternatives = 9;
}  // namespace option

constexpr uint8_t kChapMd5 = 5;
constexpr size_t kMagicSize = 4;
// The smallest MRU a peer may make us take; below it IPCP itself would not fit.
constexpr uint16_t kMinMru = 128;

}  // namespace

Lcp::Lcp(PacketSink& sink, IdentifierSource& ids, uint32_t (*freshMagic)())
    : ControlProtocol(protocol::kLcp, "LCP", sink, ids), freshMagic_(freshMagic), magic_(freshMagic()) {}

Frame Lcp::RequestOptions() {
  Frame options;
  if (askMru_) PutOption16(options, option::kMru, mru_);
  if (askMagic_) PutOption32(options, option::kMagicNumber, magic_);
  return options;
}

void Lcp::CheckAuthentication(const Option& option, Frame& nak) {
  const uint16_t asked = option.value.size() >= 2 ? ReadNet16(option.value) : 0;
  if (asked == protocol::kPap && option.value.size() == 2) {
    net::Trace("PPP_PAP_PROTOCOL\n");
    auth_ = AuthChoice::Pap;
    return;
  }
  if (asked == protocol::kChap && option.value.size() == 3 && option.value[2] == kChapMd5) {
    net::Trace("PPP_CHAP_PROTOCOL\n");
    auth_ = AuthChoice::Chap;
    return;
  }
  // A CHAP algorithm other than MD5 is steered to MD5; anything else to PAP.
  if (asked == protocol::kChap) {
    const uint8_t md5[] = {uint8_t(protocol::kChap >> 8), uint8_t(protocol::kChap), kChapMd5};
    PutOption(nak, option::kAuthentication, md5);
  } else {
    PutOption16(nak, option::kAuthentication, protocol::kPap);
  }
}

ControlProtocol::Answer Lcp::CheckRequest(const Options& peer) {
  Frame nak, reject;
  auth_ = AuthChoice::None;
  for (const Option& option : peer) {
    switch (option.type) {
      case option::kMru:
        if (option.value.size() == 2) {
          peerMru_ = ReadNet16(option.value);
        } else {
          PutBytes(reject, option.whole);
        }
        break;
      case option::kAuthentication: CheckAuthentication(option, nak); break;
      case option::kMagicNumber:
        if (option.value.size() != kMagicSize) {
          PutBytes(reject, option.whole);
        } else if (ReadNet32(option.value) == magic_) {
          PutOption32(nak, option::kMagicNumber, freshMagic_());
        }
        break;
      case option::kAccm:
      case option::kProtocolCompression:
      case option::kAddressCompression:
      case option::kFcsAlternatives: break;
      default: PutBytes(reject, option.whole); break;
    }
  }
  if (!nak.empty()) return {Verdict::Nak, std::move(nak)};
  if (!reject.empty()) return {Verdict::Reject, std::move(reject)};
  return {Verdict::Ack, {}};
}

Frame Lcp::TakeNak(const Options& suggested) {
  for (const Option& option : suggested) {
    if (option.type == option::kMru && option.value.size() == 2) {
      const uint16_t mru = ReadNet16(option.value);
      // Never more than the session carries.
      if (mru >= kMinMru && mru <= kMaxPppFrame) mru_ = mru;
    } else if (option.type == option::kMagicNumber) {
      magic_ = freshMagic_();
    }
  }
  return {};
}

bool Lcp::TakeReject(const Options& refused) {
  for (const Option& option : refused) {
    if (option.type == option::kMru) askMru_ = false;
    if (option.type == option::kMagicNumber) askMagic_ = false;
  }
  return true;
}

bool Lcp::ReceiveExtra(const ControlPacket& packet) {
  const bool negotiating = State() >= CpState::ReqSent;
  switch (Code(packet.code)) {
    case Code::EchoRequest: {
      if (!negotiating || packet.data.size() < kMagicSize) {
        CountDiscard();
        return true;
      }
      net::Trace("LCP Send Echo Reply\n");
      Frame reply;
      PutNet32(reply, magic_);
      PutBytes(reply, packet.data.subspan(kMagicSize));
      Send(Code::EchoReply, packet.identifier, reply);
      return true;
    }
    case Code::EchoReply:
      if (State() != CpState::Opened) SendCodeReject(packet);
      return true;
    case Code::DiscardRequest: CountDiscard(); return true;
    case Code::ProtocolReject:  // a protocol we sent is unknown to the peer: nothing to do
    default: return false;
  }
}

}  // namespace vorn::ppp
