// The DNS client behind VornDnsProtocol: one UDP4 exchange with the link's DNS server, one query
// and one answer per resolution. Only a real answer to our own query changes the resolved
// address that the HTTP connection then uses.
#pragma once

#include <optional>
#include <string_view>

#include "netupdate/client/udp_exchange.h"

namespace vorn::net {

// A response arrived but was not believed: a warning, so that callers must look for exactly
// EFI_SUCCESS before they use the address.
inline constexpr efi::Status kDnsResponseRejected = efi::Warning(1);

// What the link bring-up sets before DNSInit: whom to ask, and from which address.
struct DnsLinkSettings {
  efi::Ipv4Address dnsServer{};
  efi::Ipv4Address station{};
};
DnsLinkSettings& ClientDnsLinkSettings();

// The address of the last successful resolution (zero before any); a failed one leaves it.
const efi::Ipv4Address& ResolvedServerAddress();
// The server the HTTP connection may use: the address, only when the latest resolution found it.
std::optional<efi::Ipv4Address> ServerAddressToConnect();
// Forgets the resolved address and the link settings (when the client is released).
void ForgetResolution();

class DnsClient {
 public:
  DnsClient(efi::Handle image, efi::Handle controller, const DnsLinkSettings& link, const efi::Ipv4Address& mask);

  // DNSConnect: the UDP4 child on the device, with the routes of `config` when given.
  Result<void> Connect(efi::Handle device, const efi::Ip4IpConfigData* config);
  // GetIPbyName: EFI_SUCCESS with the address stored, kDnsResponseRejected, or the error of the
  // exchange (EFI_TIMEOUT when no answer came).
  efi::Status Resolve(std::string_view hostName);
  // Asks another server from now on (the fallback after a time-out).
  void SetServer(const efi::Ipv4Address& server) { udp_.SetServer(server); }
  void Close() { udp_.Close(); }

  uint16_t TransactionId() const { return transactionId_; }
  efi::Handle Image() const { return image_; }
  efi::Handle Controller() const { return controller_; }
  const efi::Ip4IpConfigData* IpConfig() const { return ipConfig_; }

 private:
  efi::Handle image_;
  efi::Handle controller_;
  const efi::Ip4IpConfigData* ipConfig_ = nullptr;
  UdpExchange udp_;
  uint16_t transactionId_ = 0;
};

}  // namespace vorn::net
