// One PPP link inside a PPPoE session, from the first LCP request to an IPv4 address: LCP, then
// PAP or CHAP as the peer asked, then IPCP. It reads received frames and a clock the caller
// advances, and ends either up (our address and a DNS server) or failed, always in bounded time.
#pragma once

#include <memory>

#include "netupdate/ppp/authentication.h"
#include "netupdate/ppp/ipcp.h"
#include "netupdate/ppp/lcp.h"

namespace vorn::ppp {

// The failure codes the session reports.
enum class LinkFailure : uint16_t { None = 0, Discovery = 1, Lcp = 2, Pap = 3, Chap = 4, Ipcp = 5 };

enum class LinkPhase : uint8_t { Dead, Establish, Authenticate, Network, Up, Failed };

struct LinkSettings {
  IpcpAddresses proposed;
  efi::Ipv4Address fallbackDns{};
  uint32_t (*freshMagic)() = nullptr;
};

class PppLink {
 public:
  PppLink(PacketSink& sink, Credentials credentials, const LinkSettings& settings);

  void Start(Ticks now);
  // PPP_Interpret: one PPP frame as the session delivered it; malformed ones are dropped.
  void Receive(Bytes pppFrame, Ticks now);
  void Tick(Ticks now);
  // The peer ended the session beneath us.
  void HangUp();

  LinkPhase Phase() const { return phase_; }
  LinkFailure Failure() const { return failure_; }
  efi::Ipv4Address LocalAddress() const { return ipcp_.Addresses().local; }
  efi::Ipv4Address Dns() const { return ipcp_.Dns(); }
  const Lcp& LinkControl() const { return lcp_; }
  const Ipcp& NetworkControl() const { return ipcp_; }

 private:
  void ReceiveControl(uint16_t protocol, Bytes information, Ticks now);
  void SendProtocolReject(uint16_t protocol, Bytes information);
  void Advance(Ticks now);
  void Fail(LinkFailure failure);

  PacketSink& sink_;
  Credentials credentials_;
  IdentifierSource ids_;
  Lcp lcp_;
  Ipcp ipcp_;
  std::unique_ptr<Authenticator> auth_;
  LinkFailure authFailure_ = LinkFailure::None;
  LinkPhase phase_ = LinkPhase::Dead;
  LinkFailure failure_ = LinkFailure::None;
};

}  // namespace vorn::ppp
