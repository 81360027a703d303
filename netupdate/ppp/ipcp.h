// The IP Control Protocol: learns our own address and the DNS servers from the peer's Naks; a
// peer that refuses the DNS options leaves the fallback server in place.
#pragma once

#include "netupdate/ppp/control_protocol.h"
#include "platform/uefi/protocols/network.h"

namespace vorn::ppp {

struct IpcpAddresses {
  efi::Ipv4Address local{};
  efi::Ipv4Address peer{};
  efi::Ipv4Address primaryDns{};
  efi::Ipv4Address secondaryDns{};
};

class Ipcp final : public ControlProtocol {
 public:
  Ipcp(PacketSink& sink, IdentifierSource& ids, const IpcpAddresses& proposed, efi::Ipv4Address fallbackDns);

  const IpcpAddresses& Addresses() const { return addresses_; }
  // The primary DNS the peer gave, or the fallback when it gave none.
  efi::Ipv4Address Dns() const;
  bool AsksPrimaryDns() const { return askPrimaryDns_; }
  bool AsksSecondaryDns() const { return askSecondaryDns_; }

 protected:
  Frame RequestOptions() override;
  Answer CheckRequest(const Options& peer) override;
  Frame TakeNak(const Options& suggested) override;
  bool TakeReject(const Options& refused) override;

 private:
  IpcpAddresses addresses_;
  efi::Ipv4Address fallbackDns_;
  bool askPrimaryDns_ = true;
  bool askSecondaryDns_ = true;
};

}  // namespace vorn::ppp
