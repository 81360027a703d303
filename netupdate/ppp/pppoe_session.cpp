#include "netupdate/ppp/pppoe_session.h"

#include <algorithm>
#include <cstring>

#include "netupdate/client/client_trace.h"

namespace vorn::ppp {
namespace {

constexpr size_t kHostUniqSize = 4;

bool SameBytes(Bytes a, Bytes b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }
// A Host-Uniq value as the u32 it was sent from (host order); callers checked its size.
uint32_t HostUniqValue(Bytes value) {
  uint32_t v = 0;
  std::memcpy(&v, value.data(), sizeof v);
  return v;
}
Bytes AsBytes(std::string_view text) { return Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }

bool IsErrorTag(uint16_t type) {
  return type == tag::kServiceNameError || type == tag::kAcSystemError || type == tag::kGenericError;
}

const char* ErrorTagName(uint16_t type) {
  switch (type) {
    case tag::kServiceNameError: return "Service-Name-Error";
    case tag::kAcSystemError: return "AC-System-Error";
    default: return "Generic-Error";
  }
}

// What a PADO or PADS says, gathered from its tags.
struct Offer {
  std::optional<Bytes> serviceName;
  std::optional<Bytes> acName;
  std::optional<Bytes> hostUniq;
  std::optional<Bytes> acCookie;
  std::optional<Bytes> relaySessionId;
  uint16_t errorTag = 0;
  bool serviceMatched = false;
  bool badHostUniq = false;
};

Offer ReadOffer(const std::vector<Tag>& tags, Bytes wantedService) {
  Offer offer;
  for (const Tag& t : tags) {
    switch (t.type) {
      case tag::kServiceName:
        if (offer.serviceName) net::Trace("more than one service name received\n");
        offer.serviceName = t.value;
        if (SameBytes(t.value, wantedService)) offer.serviceMatched = true;
        break;
      case tag::kAcName: offer.acName = t.value; break;
      case tag::kHostUniq:
        if (t.value.size() != kHostUniqSize) {
          net::Trace("Host-Uniq tag has wrong length: %d\n", t.value.size());
          offer.badHostUniq = true;
        }
        offer.hostUniq = t.value;
        break;
      case tag::kAcCookie: offer.acCookie = t.value; break;
      case tag::kRelaySessionId: offer.relaySessionId = t.value; break;
      default:
        if (IsErrorTag(t.type)) offer.errorTag = t.type;
        break;
    }
  }
  return offer;
}

bool DiffersFromRecord(const std::optional<Frame>& recorded, const std::optional<Bytes>& offered) {
  if (!recorded) return false;
  return !offered || !SameBytes(*recorded, *offered);
}

}  // namespace

PppoeSession::PppoeSession(FrameSink& out, const Mac& ownMac, Credentials credentials, const LinkSettings& link)
    : out_(out), ownMac_(ownMac), credentials_(std::move(credentials)), linkSettings_(link) {}

LinkFailure PppoeSession::Failure() const {
  if (discoveryFailed_) return LinkFailure::Discovery;
  return link_ ? link_->Failure() : LinkFailure::None;
}

void PppoeSession::StartDiscovery() {
  state_ = PppoeState::PadiSent;
  retries_ = 0;
  discoveryFailed_ = false;
  SendPadi();
}

void PppoeSession::SendPadi() {
  ++hostUniq_;
  TagList tags;
  tags.Add(tag::kServiceName, AsBytes(serviceName_));
  tags.Add(tag::kHostUniq, HostUniqBytes());
  out_.SendFrame(BuildPppoeFrame(ether::kDiscovery, PppoeCode::Padi, kBroadcastMac, ownMac_, 0, tags.bytes));
}

void PppoeSession::SendPadr() {
  ++hostUniq_;
  TagList tags;
  if (!serviceName_.empty()) tags.Add(tag::kServiceName, AsBytes(serviceName_));
  tags.Add(tag::kHostUniq, HostUniqBytes());
  if (acCookie_) tags.Add(tag::kAcCookie, *acCookie_);
  if (relaySessionId_) tags.Add(tag::kRelaySessionId, *relaySessionId_);
  out_.SendFrame(BuildPppoeFrame(ether::kDiscovery, PppoeCode::Padr, serverMac_, ownMac_, 0, tags.bytes));
}

void PppoeSession::SendPadt() {
  out_.SendFrame(BuildPppoeFrame(ether::kDiscovery, PppoeCode::Padt, serverMac_, ownMac_, sessionId_, {}));
}

void PppoeSession::SendPpp(uint16_t protocol, Bytes packet) {
  Frame payload;
  PutNet16(payload, protocol);
  PutBytes(payload, packet);
  out_.SendFrame(BuildPppoeFrame(ether::kSession, PppoeCode::Session, serverMac_, ownMac_, sessionId_, payload));
}

void PppoeSession::Receive(Bytes ethernetFrame, Ticks now) {
  if (ethernetFrame.size() < kFrameHeaderSize) {
    net::Trace("Receive Discovery Packet Size Error\n");
    return;
  }
  const auto frame = ParsePppoeFrame(ethernetFrame);
  if (!frame.ok()) {
    net::Trace("Packet is Invalid\n");
    return;
  }
  if (frame->etherType == ether::kDiscovery) {
    ReceiveDiscovery(*frame, now);
  } else if (frame->etherType == ether::kSession) {
    ReceiveSession(*frame, now);
  }
}

void PppoeSession::ReceiveDiscovery(const PppoeFrame& frame, Ticks now) {
  net::Trace("Receive Discovery Session\n");
  const auto tags = ParseTags(frame.payload);
  if (!tags.ok()) {
    net::Trace("Tags is Invalid\n");
    return;
  }
  const bool broadcast = frame.destination == kBroadcastMac;
  switch (PppoeCode(frame.code)) {
    case PppoeCode::Pado:
      if (frame.sessionId != 0) return net::Trace("PADO with nonzero session id\n");
      if (broadcast) return net::Trace("PADO Destion is broadcast address\n");
      if (state_ != PppoeState::PadiSent) return net::Trace("State Error: %d\n", int(state_));
      return ReceivePado(frame, *tags);
    case PppoeCode::Pads:
      if (broadcast) return;
      if (state_ != PppoeState::PadrSent) return net::Trace("State Error: %d\n", int(state_));
      return ReceivePads(frame, *tags, now);
    case PppoeCode::Padt:
      if (broadcast) return net::Trace("PADT Destion is broadcast address\n");
      if (frame.sessionId == 0) return net::Trace("PADT with 0 session id\n");
      return ReceivePadt(frame);
    default: net::Trace("PPPOE Debug Message: unkown packet code 0x%x\n", frame.code); return;
  }
}

void PppoeSession::ReceivePado(const PppoeFrame& frame, const std::vector<Tag>& tags) {
  net::Trace("PPPOE Receive PADO\n");
  const Offer offer = ReadOffer(tags, AsBytes(serviceName_));
  if (offer.badHostUniq) return;
  if (!offer.hostUniq) return net::Trace("HaveHostUniq = 0\n");
  if (!offer.acName) return net::Trace("ACName == NULL\n");
  if (offer.errorTag) return net::Trace("ERROR Type\n");
  if (!SameBytes(*offer.hostUniq, HostUniqBytes())) {
    return net::Trace("HostUniq = %x PPPOEService->PPPOEHostUniq = %x\n", HostUniqValue(*offer.hostUniq), hostUniq_);
  }
  if (!offer.serviceMatched) return net::Trace("CheckPassFlag = %x\n", 0);
  if (DiffersFromRecord(acName_, offer.acName)) return net::Trace("AC Name different with earlier record\n");
  if (DiffersFromRecord(acCookie_, offer.acCookie)) return net::Trace("AC Cookie different with earlier record\n");
  if (!acName_) acName_ = Frame(offer.acName->begin(), offer.acName->end());
  if (!acCookie_ && offer.acCookie) acCookie_ = Frame(offer.acCookie->begin(), offer.acCookie->end());
  relaySessionId_.reset();
  if (offer.relaySessionId) {
    net::Trace("PPPoE offer through a relay\n");
    relaySessionId_ = Frame(offer.relaySessionId->begin(), offer.relaySessionId->end());
  }
  serverMac_ = frame.source;
  state_ = PppoeState::PadrSent;
  retries_ = 0;
  SendPadr();
}

void PppoeSession::ReceivePads(const PppoeFrame& frame, const std::vector<Tag>& tags, Ticks now) {
  net::Trace("PPPOE Receive PADS\n");
  // Only the concentrator we asked may grant the session.
  if (frame.source != serverMac_) return;
  const Offer offer = ReadOffer(tags, AsBytes(serviceName_));
  if (offer.badHostUniq) return;
  if (!offer.hostUniq || !offer.serviceName || (offer.errorTag && frame.sessionId != 0)) return;
  if (!SameBytes(*offer.hostUniq, HostUniqBytes())) {
    return net::Trace("wrong Host-Uniq: 0x%x\n", HostUniqValue(*offer.hostUniq));
  }
  if (offer.errorTag) return net::Trace("ErrorType: %a\n", ErrorTagName(offer.errorTag));
  if (frame.sessionId == 0) return;
  sessionId_ = frame.sessionId;
  if (!serviceName_.empty() && !SameBytes(*offer.serviceName, AsBytes(serviceName_))) {
    SendPadt();
    FailDiscovery();
    return;
  }
  state_ = PppoeState::Session;
  retries_ = 0;
  net::Trace("PPPoE session 0x%x established\n", sessionId_);
  link_ = std::make_unique<PppLink>(static_cast<PacketSink&>(*this), credentials_, linkSettings_);
  link_->Start(now);
}

void PppoeSession::ReceivePadt(const PppoeFrame& frame) {
  if (state_ != PppoeState::Session) return net::Trace("State Error: %d\n", int(state_));
  if (frame.sessionId != sessionId_ || frame.source != serverMac_) return net::Trace("PADT not for our session\n");
  net::Trace("PPPoE PADT received\n");
  state_ = PppoeState::Terminated;
  discoveryFailed_ = true;
  if (link_) link_->HangUp();
}

void PppoeSession::ReceiveSession(const PppoeFrame& frame, Ticks now) {
  net::Trace("Receive Session Phase\n");
  if (state_ != PppoeState::Session || !link_) return;
  if (frame.code != uint8_t(PppoeCode::Session)) return net::Trace("Session stage packet with non-0 code\n");
  if (frame.sessionId != sessionId_) return net::Trace("Session id is no match\n");
  if (frame.source != serverMac_) return net::Trace("Packet not from expected server\n");
  if (frame.destination != ownMac_) return net::Trace("Packet is not directly for us\n");
  ++sessionFrames_;
  link_->Receive(frame.payload, now);
}

void PppoeSession::FailDiscovery() {
  discoveryFailed_ = true;
  Terminate();
}

void PppoeSession::RetryDiscovery(const char* step, void (PppoeSession::*send)()) {
  if (retries_ >= kMaxDiscoveryRetries) {
    net::Trace("PPPOE Debug Message:%a retries exceeded\n", step);
    FailDiscovery();
    return;
  }
  ++retries_;
  (this->*send)();
}

void PppoeSession::Tick(Ticks now) {
  switch (state_) {
    case PppoeState::PadiSent: return RetryDiscovery("PADI", &PppoeSession::SendPadi);
    case PppoeState::PadrSent: return RetryDiscovery("PADR", &PppoeSession::SendPadr);
    case PppoeState::Session:
      if (link_) link_->Tick(now);
      return;
    default: return;
  }
}

void PppoeSession::Terminate() {
  net::Trace("PPPOETerminate\n");
  if (state_ == PppoeState::Idle) return net::Trace("PPPOE Current State is IDLE\n");
  if (state_ == PppoeState::Session) SendPadt();
  state_ = PppoeState::Idle;
  net::Trace("PPPOEState set to IDLE\n");
  acName_.reset();
  acCookie_.reset();
  relaySessionId_.reset();
}

}  // namespace vorn::ppp
