#include "netupdate/ppp/control_protocol.h"

#include <algorithm>

#include "netupdate/client/client_trace.h"

namespace vorn::ppp {

ControlProtocol::ControlProtocol(uint16_t protocol, std::string_view name, PacketSink& sink, IdentifierSource& ids)
    : protocol_(protocol), name_(name), sink_(sink), ids_(ids) {}

void ControlProtocol::Open(Ticks now) {
  Enter(CpState::ReqSent);
  SendConfigureRequest(now);
}

bool ControlProtocol::Negotiating() const {
  return state_ == CpState::ReqSent || state_ == CpState::AckRcvd || state_ == CpState::AckSent;
}

void ControlProtocol::Enter(CpState state) {
  if (state != state_) net::Trace("%a state %d -> %d\n", name_, int(state_), int(state));
  state_ = state;
}

void ControlProtocol::Send(Code code, uint8_t identifier, Bytes data) {
  const Frame packet = BuildControlPacket(code, identifier, data);
  sink_.SendPpp(protocol_, packet);
}

void ControlProtocol::SendConfigureRequest(Ticks now) {
  requestId_ = ids_.Next();
  const Frame options = RequestOptions();
  net::Trace("%a Send Config Req\n", name_);
  Send(Code::ConfigureRequest, requestId_, options);
  restart_.Start(now);
}

void ControlProtocol::SendTerminateRequest(Ticks now) {
  Send(Code::TerminateRequest, ids_.Next(), {});
  restart_.Start(now);
}

// The reject answers with the identifier of the packet it rejects, so the peer can match the two.
void ControlProtocol::SendCodeReject(const ControlPacket& packet) {
  Send(Code::CodeReject, packet.identifier, packet.whole);
}

void ControlProtocol::EnterOpened() {
  restart_.Stop();
  Enter(CpState::Opened);
  net::Trace("%a Current State = OPENED\n", name_);
  OnOpened();
}

void ControlProtocol::Receive(const ControlPacket& packet, Ticks now) {
  // Packets before the link is opened, or after it closed, have no handler.
  if (state_ < CpState::Closing) {
    CountDiscard();
    return;
  }
  switch (Code(packet.code)) {
    case Code::ConfigureRequest: return ReceiveRequest(packet, now);
    case Code::ConfigureAck: return ReceiveAck(packet, now);
    case Code::ConfigureNak:
    case Code::ConfigureReject: return ReceiveNakOrReject(packet, now);
    case Code::TerminateRequest: return ReceiveTerminateRequest(packet);
    case Code::TerminateAck: return ReceiveTerminateAck(now);
    case Code::CodeReject: return ReceiveCodeReject(now);
    default:
      if (!ReceiveExtra(packet)) SendCodeReject(packet);
  }
}

bool ControlProtocol::IsRepeatOfAcked(const ControlPacket& packet) const {
  return packet.identifier == lastAcked_.identifier &&
         std::equal(packet.data.begin(), packet.data.end(), lastAcked_.data.begin(), lastAcked_.data.end());
}

bool ControlProtocol::AnswerRequest(const ControlPacket& packet, const Options& options) {
  const Answer answer = CheckRequest(options);
  switch (answer.verdict) {
    case Verdict::Ack:
      lastAcked_.identifier = packet.identifier;
      lastAcked_.data.assign(packet.data.begin(), packet.data.end());
      Send(Code::ConfigureAck, packet.identifier, packet.data);
      return true;
    case Verdict::Nak: Send(Code::ConfigureNak, packet.identifier, answer.options); return false;
    case Verdict::Reject: Send(Code::ConfigureReject, packet.identifier, answer.options); return false;
  }
  return false;
}

void ControlProtocol::ReceiveRequest(const ControlPacket& packet, Ticks now) {
  const auto options = ParseOptions(packet.data);
  if (!options.ok()) {
    net::Trace("%a Configure-Request with malformed options dropped\n", name_);
    CountDiscard();
    return;
  }
  switch (state_) {
    case CpState::ReqSent:
      if (AnswerRequest(packet, *options)) Enter(CpState::AckSent);
      return;
    case CpState::AckRcvd:
      if (AnswerRequest(packet, *options)) EnterOpened();
      return;
    case CpState::AckSent:
      if (!AnswerRequest(packet, *options)) Enter(CpState::ReqSent);
      return;
    case CpState::Opened:
      if (IsRepeatOfAcked(packet)) {
        // Our Ack was lost or the request came twice: acknowledge it again and stay open.
        Send(Code::ConfigureAck, packet.identifier, packet.data);
        return;
      }
      // The peer renegotiates: start over from our side too.
      SendConfigureRequest(now);
      Enter(AnswerRequest(packet, *options) ? CpState::AckSent : CpState::ReqSent);
      return;
    default: CountDiscard(); return;
  }
}

// An open link that gets an answer to no request of ours (RFC 1661: Opened, RCA, RCN) starts the
// negotiation again. A repeat of the answer that opened it changes nothing.
void ControlProtocol::RestartFromOpened(const ControlPacket& packet, Ticks now) {
  if (packet.identifier == requestId_) {
    CountDiscard();
    return;
  }
  net::Trace("%a renegotiates on code %d\n", name_, int(packet.code));
  SendConfigureRequest(now);
  Enter(CpState::ReqSent);
}

void ControlProtocol::ReceiveAck(const ControlPacket& packet, Ticks now) {
  if (state_ == CpState::Opened) return RestartFromOpened(packet, now);
  // An Ack must answer the request outstanding; a late or repeated one is discarded.
  if (packet.identifier != requestId_ || !Negotiating()) {
    CountDiscard();
    return;
  }
  switch (state_) {
    case CpState::ReqSent:
      restart_.Start(now);
      Enter(CpState::AckRcvd);
      return;
    case CpState::AckRcvd:
      SendConfigureRequest(now);
      Enter(CpState::ReqSent);
      return;
    case CpState::AckSent: EnterOpened(); return;
    default: return;
  }
}

void ControlProtocol::ReceiveNakOrReject(const ControlPacket& packet, Ticks now) {
  if (state_ == CpState::Opened) return RestartFromOpened(packet, now);
  if (!Negotiating() || packet.identifier != requestId_) {
    CountDiscard();
    return;
  }
  const auto options = ParseOptions(packet.data);
  if (!options.ok()) {
    CountDiscard();
    return;
  }
  if (Code(packet.code) == Code::ConfigureNak) {
    if (const Frame unknown = TakeNak(*options); !unknown.empty()) {
      // What it did learn goes out with the next resend.
      Send(Code::ConfigureReject, packet.identifier, unknown);
      return;
    }
  } else if (!TakeReject(*options)) {
    net::Trace("%a refused an option it cannot do without\n", name_);
    restart_.Stop();
    Enter(CpState::Stopped);
    return;
  }
  SendConfigureRequest(now);
  if (state_ != CpState::AckSent) Enter(CpState::ReqSent);
}

void ControlProtocol::ReceiveTerminateRequest(const ControlPacket& packet) {
  Send(Code::TerminateAck, packet.identifier, packet.data);
  switch (state_) {
    case CpState::Stopping: Enter(CpState::Starting); return;
    case CpState::AckRcvd:
    case CpState::AckSent: Enter(CpState::ReqSent); return;
    case CpState::Opened:
      // The peer hangs up: no restart of our own, the link sequence sees the stop.
      restart_.Stop();
      Enter(CpState::Stopping);
      return;
    default: return;
  }
}

void ControlProtocol::ReceiveTerminateAck(Ticks now) {
  switch (state_) {
    case CpState::Closing: Enter(CpState::Closed); return;
    case CpState::Stopping: Enter(CpState::Stopped); return;
    case CpState::AckRcvd: Enter(CpState::ReqSent); return;
    case CpState::Opened:
      SendConfigureRequest(now);
      Enter(CpState::ReqSent);
      return;
    default: return;
  }
}

void ControlProtocol::ReceiveCodeReject(Ticks now) {
  switch (state_) {
    case CpState::Closing: Enter(CpState::Closed); return;
    case CpState::Opened:
      SendTerminateRequest(now);
      Enter(CpState::Stopping);
      return;
    default:
      restart_.Stop();
      Enter(CpState::Stopped);
      return;
  }
}

void ControlProtocol::Tick(Ticks now) {
  if (!restart_.Due(now)) return;
  if (!restart_.Resend(now)) {
    net::Trace("%a gave up after %d tries\n", name_, int(kMaxConfigureTries));
    Enter(state_ == CpState::Closing ? CpState::Closed : CpState::Stopped);
    return;
  }
  if (Negotiating()) {
    net::Trace("%a resend\n", name_);
    requestId_ = ids_.Next();
    Send(Code::ConfigureRequest, requestId_, RequestOptions());
    if (state_ == CpState::AckRcvd) Enter(CpState::ReqSent);
  } else if (state_ == CpState::Closing || state_ == CpState::Stopping) {
    Send(Code::TerminateRequest, ids_.Next(), {});
  } else {
    restart_.Stop();
  }
}

}  // namespace vorn::ppp
