#include "netupdate/ppp/ppp_link.h"

#include <algorithm>

#include "netupdate/client/client_trace.h"

namespace vorn::ppp {

PppLink::PppLink(PacketSink& sink, Credentials credentials, const LinkSettings& settings)
    : sink_(sink),
      credentials_(std::move(credentials)),
      lcp_(sink, ids_, settings.freshMagic),
      ipcp_(sink, ids_, settings.proposed, settings.fallbackDns) {}

void PppLink::Start(Ticks now) {
  phase_ = LinkPhase::Establish;
  lcp_.Open(now);
}

void PppLink::Fail(LinkFailure failure) {
  if (phase_ == LinkPhase::Failed) return;
  phase_ = LinkPhase::Failed;
  failure_ = failure;
  net::Trace("PPP link failed (code %d)\n", int(failure));
}

void PppLink::HangUp() {
  net::Trace("PPP peer hung up\n");
  Fail(phase_ == LinkPhase::Network || phase_ == LinkPhase::Up ? LinkFailure::Ipcp : LinkFailure::Lcp);
}

void PppLink::Receive(Bytes pppFrame, Ticks now) {
  if (phase_ == LinkPhase::Failed || phase_ == LinkPhase::Dead) return;
  const auto frame = ParsePppFrame(pppFrame);
  if (!frame.ok()) return;
  switch (frame->protocol) {
    case protocol::kIpv4: break;  // the board's shim carries IPv4
    case protocol::kLcp:
    case protocol::kIpcp:
    case protocol::kPap:
    case protocol::kChap: ReceiveControl(frame->protocol, frame->information, now); break;
    default:
      // Only an open link answers for protocols it does not run (IPv6 among them); before that
      // the peer has no business sending them.
      if (lcp_.IsOpen()) {
        SendProtocolReject(frame->protocol, frame->information);
      } else {
        net::Trace("PPP protocol 0x%x before the link opened dropped\n", frame->protocol);
      }
      break;
  }
  Advance(now);
}

void PppLink::ReceiveControl(uint16_t protocol, Bytes information, Ticks now) {
  const auto packet = ParseControlPacket(information);
  if (!packet.ok()) {
    net::Trace("PPP packet 0x%x with a bad length dropped\n", protocol);
    return;
  }
  switch (protocol) {
    case protocol::kLcp: lcp_.Receive(*packet, now); return;
    case protocol::kIpcp:
      // IPCP speaks only once authentication is over.
      if (phase_ == LinkPhase::Network || phase_ == LinkPhase::Up) ipcp_.Receive(*packet, now);
      return;
    default:
      // The authenticator keeps listening after success: a CHAP peer may challenge again.
      if (auth_ && lcp_.IsOpen() && (protocol == protocol::kPap) == (lcp_.Auth() == AuthChoice::Pap))
        auth_->Receive(*packet, now);
      return;
  }
}

// A rejected control packet goes back as far as its own Length says, with its identifier; any
// other data (an IPv6 datagram, say) goes back as it came. Either is cut to the peer's MRU.
void PppLink::SendProtocolReject(uint16_t protocol, Bytes information) {
  const auto asControl = ParseControlPacket(information);
  Bytes rejected = asControl.ok() ? asControl->whole : information;
  constexpr size_t kRejectHeader = kControlHeaderSize + kProtocolFieldSize;
  const size_t room = std::clamp<size_t>(lcp_.PeerMru(), kRejectHeader, kMaxControlPacket) - kRejectHeader;
  if (rejected.size() > room) rejected = rejected.first(room);
  const uint8_t identifier = information.size() > 1 ? information[1] : ids_.Next();
  Frame data;
  PutNet16(data, protocol);
  PutBytes(data, rejected);
  sink_.SendPpp(protocol::kLcp, BuildControlPacket(Code::ProtocolReject, identifier, data));
}

void PppLink::Tick(Ticks now) {
  if (phase_ == LinkPhase::Failed || phase_ == LinkPhase::Dead) return;
  lcp_.Tick(now);
  if (auth_ && phase_ == LinkPhase::Authenticate) auth_->Tick(now);
  if (phase_ == LinkPhase::Network) ipcp_.Tick(now);
  Advance(now);
}

void PppLink::Advance(Ticks now) {
  if (phase_ == LinkPhase::Failed) return;
  if (phase_ != LinkPhase::Establish && !lcp_.IsOpen()) return Fail(LinkFailure::Lcp);
  switch (phase_) {
    case LinkPhase::Establish:
      if (lcp_.Failed()) return Fail(LinkFailure::Lcp);
      if (!lcp_.IsOpen()) return;
      if (lcp_.Auth() == AuthChoice::Pap) {
        auth_ = std::make_unique<PapClient>(sink_, ids_, credentials_);
        authFailure_ = LinkFailure::Pap;
      } else if (lcp_.Auth() == AuthChoice::Chap) {
        auth_ = std::make_unique<ChapClient>(sink_, credentials_);
        authFailure_ = LinkFailure::Chap;
      }
      phase_ = auth_ ? LinkPhase::Authenticate : LinkPhase::Network;
      if (auth_) {
        auth_->Start(now);
      } else {
        ipcp_.Open(now);
      }
      return;
    case LinkPhase::Authenticate:
      if (auth_->Outcome() == AuthOutcome::Failure) return Fail(authFailure_);
      if (auth_->Outcome() != AuthOutcome::Success) return;
      phase_ = LinkPhase::Network;
      ipcp_.Open(now);
      return;
    case LinkPhase::Network:
      if (ipcp_.Failed()) return Fail(LinkFailure::Ipcp);
      if (ipcp_.IsOpen()) {
        phase_ = LinkPhase::Up;
        const auto a = LocalAddress();
        net::Trace("PPP link up: IP = %d.%d.%d.%d\n", a.addr[0], a.addr[1], a.addr[2], a.addr[3]);
      }
      return;
    case LinkPhase::Up:
      if (!ipcp_.IsOpen()) Fail(LinkFailure::Ipcp);
      return;
    default: return;
  }
}

}  // namespace vorn::ppp
