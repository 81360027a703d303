// A scripted PPPoE access concentrator with a PPP server behind it, for host tests of the PPPoE
// client: it answers discovery, asks for PAP, CHAP or no authentication, assigns 10.1.2.3 with
// DNS 10.1.2.1 by Nak, and can lose, repeat, refuse or fall silent where a test says.
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "netupdate/ppp/md5.h"
#include "netupdate/ppp/ppp_packet.h"
#include "netupdate/ppp/pppoe_frame.h"

namespace vorn::ppp::testing {

enum class PeerAuth { None, Pap, Chap };

struct PeerScript {
  PeerAuth auth = PeerAuth::Pap;
  std::string name = "vorn";
  std::string password = "opensesame";
  unsigned loseClientLcpRequests = 0;  // the first N Configure-Requests vanish
  bool repeatEverything = false;       // every answer arrives twice
  bool rejectDns = false;
  bool rejectAddress = false;
  bool silentAfterOffer = false;  // no PADS
  bool silentInLcp = false;       // never answers LCP
  bool silentInAuthentication = false;
  bool hangUpInIpcp = false;  // a PADT instead of the IPCP answer
  uint16_t sessionId = 0x1234;
  // A relay between the two adds this Relay-Session-Id to the PADO and passes on only a PADR
  // that carries it back unchanged (empty: no relay).
  std::string relaySessionId;
};

inline constexpr Mac kServerMac = {0x52, 0x54, 0x00, 0xAC, 0x00, 0x01};
inline constexpr Mac kClientMac = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
inline constexpr uint8_t kAssigned[4] = {10, 1, 2, 3};
inline constexpr uint8_t kDns[4] = {10, 1, 2, 1};
inline constexpr uint8_t kPeerAddress[4] = {10, 0, 0, 1};
inline constexpr uint8_t kChallenge[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

class FakeConcentrator {
 public:
  explicit FakeConcentrator(PeerScript script) : script_(std::move(script)) {}

  // Frames the peer sends in answer to one frame of the client.
  std::vector<Frame> Answer(Bytes clientFrame) {
    replies_.clear();
    auto frame = ParsePppoeFrame(clientFrame);
    if (!frame.ok()) return {};
    if (frame->etherType == ether::kDiscovery) AnswerDiscovery(*frame);
    if (frame->etherType == ether::kSession) AnswerSession(*frame);
    if (script_.repeatEverything) {
      const auto once = replies_;
      replies_.insert(replies_.end(), once.begin(), once.end());
    }
    return replies_;
  }

  bool sawLogin = false;
  bool passwordAccepted = false;
  bool gotPadt = false;
  unsigned padrsWithoutRelayTag = 0;
  std::vector<std::pair<uint16_t, Frame>> clientPackets;  // protocol, packet

 private:
  void Discovery(PppoeCode code, uint16_t session, const TagList& tags) {
    replies_.push_back(BuildPppoeFrame(ether::kDiscovery, code, kClientMac, kServerMac, session, tags.bytes));
  }

  static bool CarriesTag(const std::vector<Tag>& tags, Bytes relay) {
    for (const Tag& t : tags)
      if (t.type == tag::kRelaySessionId && std::equal(t.value.begin(), t.value.end(), relay.begin(), relay.end()))
        return true;
    return false;
  }

  void AnswerDiscovery(const PppoeFrame& frame) {
    auto tags = ParseTags(frame.payload);
    if (!tags.ok()) return;
    TagList answer;
    for (const Tag& t : *tags)
      if (t.type == tag::kServiceName || t.type == tag::kHostUniq) answer.Add(t.type, t.value);
    const Bytes relay(reinterpret_cast<const uint8_t*>(script_.relaySessionId.data()), script_.relaySessionId.size());
    if (PppoeCode(frame.code) == PppoeCode::Padi) {
      const uint8_t name[] = {'a', 'c'};
      answer.Add(tag::kAcName, name);
      const uint8_t cookie[] = {0xC0, 0x0C};
      answer.Add(tag::kAcCookie, cookie);
      if (!relay.empty()) answer.Add(tag::kRelaySessionId, relay);
      Discovery(PppoeCode::Pado, 0, answer);
    } else if (PppoeCode(frame.code) == PppoeCode::Padr && !relay.empty() && !CarriesTag(*tags, relay)) {
      padrsWithoutRelayTag++;
    } else if (PppoeCode(frame.code) == PppoeCode::Padr && !script_.silentAfterOffer) {
      Discovery(PppoeCode::Pads, script_.sessionId, answer);
    } else if (PppoeCode(frame.code) == PppoeCode::Padt) {
      gotPadt = true;
    }
  }

  void Send(uint16_t protocol, Code code, uint8_t id, Bytes data) { Send(protocol, uint8_t(code), id, data); }
  void Send(uint16_t protocol, uint8_t code, uint8_t id, Bytes data) {
    Frame payload;
    PutNet16(payload, protocol);
    PutBytes(payload, BuildControlPacket(code, id, data));
    replies_.push_back(
        BuildPppoeFrame(ether::kSession, PppoeCode::Session, kClientMac, kServerMac, script_.sessionId, payload));
  }

  void SendOwnLcpRequest() {
    Frame options;
    PutOption16(options, 1, 1492);
    if (script_.auth == PeerAuth::Pap) PutOption16(options, 3, protocol::kPap);
    if (script_.auth == PeerAuth::Chap) {
      const uint8_t chapMd5[] = {0xC2, 0x23, 5};
      PutOption(options, 3, chapMd5);
    }
    PutOption32(options, 5, 0x11223344);
    Send(protocol::kLcp, Code::ConfigureRequest, 0x41, options);
  }

  void SendIpcpRequest() {
    Frame options;
    PutOption(options, 3, kPeerAddress);
    Send(protocol::kIpcp, Code::ConfigureRequest, 0x51, options);
  }

  void AuthenticationDone() { SendIpcpRequest(); }

  void AnswerSession(const PppoeFrame& frame) {
    auto ppp = ParsePppFrame(frame.payload);
    if (!ppp.ok()) return;
    auto packet = ParseControlPacket(ppp->information);
    if (!packet.ok()) return;
    clientPackets.emplace_back(ppp->protocol, Frame(packet->whole.begin(), packet->whole.end()));
    switch (ppp->protocol) {
      case protocol::kLcp: return AnswerLcp(*packet);
      case protocol::kPap: return AnswerPap(*packet);
      case protocol::kChap: return AnswerChap(*packet);
      case protocol::kIpcp: return AnswerIpcp(*packet);
      default: return;
    }
  }

  void AnswerLcp(const ControlPacket& packet) {
    if (script_.silentInLcp) return;
    if (Code(packet.code) == Code::ConfigureRequest) {
      if (lostLcp_ < script_.loseClientLcpRequests) {
        ++lostLcp_;
        return;
      }
      Send(protocol::kLcp, Code::ConfigureAck, packet.identifier, packet.data);
      if (!sentOwnLcp_) SendOwnLcpRequest();
      sentOwnLcp_ = true;
    } else if (Code(packet.code) == Code::ConfigureAck && !lcpOpen_) {
      lcpOpen_ = true;
      if (script_.auth == PeerAuth::Chap) {
        Frame data{uint8_t(sizeof kChallenge)};
        PutBytes(data, kChallenge);
        PutBytes(data, Bytes(reinterpret_cast<const uint8_t*>("ac"), 2));
        Send(protocol::kChap, 1, 0x61, data);
      } else if (script_.auth == PeerAuth::None) {
        AuthenticationDone();
      }
    }
  }

  void AnswerPap(const ControlPacket& packet) {
    if (script_.silentInAuthentication || packet.code != 1) return;
    ByteReader in(packet.data);
    const auto name = in.Take(*in.U8());
    const auto password = in.Take(*in.U8());
    sawLogin = name.ok() && std::string(name->begin(), name->end()) == script_.name;
    const bool good = sawLogin && password.ok() && std::string(password->begin(), password->end()) == script_.password;
    passwordAccepted = good;
    Send(protocol::kPap, good ? 2 : 3, packet.identifier, {});
    if (good) AuthenticationDone();
  }

  void AnswerChap(const ControlPacket& packet) {
    if (script_.silentInAuthentication || packet.code != 2) return;
    Md5 md5;
    md5.Update(Bytes(&packet.identifier, 1));
    md5.Update(Bytes(reinterpret_cast<const uint8_t*>(script_.password.data()), script_.password.size()));
    md5.Update(kChallenge);
    const auto expected = md5.Finish();
    const bool good = packet.data.size() == 17 + script_.name.size() && packet.data[0] == 16 &&
                      std::equal(expected.begin(), expected.end(), packet.data.begin() + 1);
    sawLogin = std::string(packet.data.begin() + 17, packet.data.end()) == script_.name;
    Send(protocol::kChap, good ? 3 : 4, packet.identifier, {});
    if (good) AuthenticationDone();
  }

  void AnswerIpcp(const ControlPacket& packet) {
    if (Code(packet.code) != Code::ConfigureRequest) return;
    if (script_.hangUpInIpcp) {
      replies_.push_back(
          BuildPppoeFrame(ether::kDiscovery, PppoeCode::Padt, kClientMac, kServerMac, script_.sessionId, {}));
      return;
    }
    auto options = ParseOptions(packet.data);
    Frame reject, nak;
    for (const Option& o : *options) {
      if (o.type == 3 && script_.rejectAddress) PutBytes(reject, o.whole);
      if ((o.type == 129 || o.type == 131) && script_.rejectDns) PutBytes(reject, o.whole);
      if (o.type == 3 && !std::equal(o.value.begin(), o.value.end(), kAssigned)) PutOption(nak, 3, kAssigned);
      if (o.type == 129 && !std::equal(o.value.begin(), o.value.end(), kDns)) PutOption(nak, 129, kDns);
      if (o.type == 131 && !std::equal(o.value.begin(), o.value.end(), kDns)) PutOption(nak, 131, kDns);
    }
    if (!reject.empty()) return Send(protocol::kIpcp, Code::ConfigureReject, packet.identifier, reject);
    if (!nak.empty()) return Send(protocol::kIpcp, Code::ConfigureNak, packet.identifier, nak);
    Send(protocol::kIpcp, Code::ConfigureAck, packet.identifier, packet.data);
  }

  PeerScript script_;
  std::vector<Frame> replies_;
  unsigned lostLcp_ = 0;
  bool sentOwnLcp_ = false;
  bool lcpOpen_ = false;
};

}  // namespace vorn::ppp::testing
