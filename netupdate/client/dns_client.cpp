#include "netupdate/client/dns_client.h"

#include "netupdate/client/client_trace.h"
#include "netupdate/client/dns_message.h"
#include "netupdate/client/random_id.h"

namespace vorn::net {
namespace {

efi::Ipv4Address gResolved{};
// Whether the last resolution ended in gResolved; after a failed one the address is stale.
bool gResolvedByLast = false;
DnsLinkSettings gLink{};

}  // namespace

DnsLinkSettings& ClientDnsLinkSettings() { return gLink; }
const efi::Ipv4Address& ResolvedServerAddress() { return gResolved; }
std::optional<efi::Ipv4Address> ServerAddressToConnect() {
  if (!gResolvedByLast) return std::nullopt;
  return gResolved;
}
void ForgetResolution() {
  gResolved = {};
  gResolvedByLast = false;
  gLink = {};
}

DnsClient::DnsClient(efi::Handle image, efi::Handle controller, const DnsLinkSettings& link,
                     const efi::Ipv4Address& mask)
    : image_(image),
      controller_(controller),
      udp_(image, UdpEndpoints{
                      .station = link.station, .subnetMask = mask, .server = link.dnsServer, .serverPort = kDnsPort}) {}

Result<void> DnsClient::Connect(efi::Handle device, const efi::Ip4IpConfigData* config) {
  if (device == nullptr) return Fail(status::kInvalidParameter);
  ipConfig_ = config;
  if (auto opened = udp_.Open(device); !opened) {
    Trace("Open Udp4 Protocol Fail\n");
    return opened;
  }
  if (config != nullptr) {
    if (auto added = udp_.AddRoutes(*config); !added) {
      Trace("DNS add route table fail\n");
      udp_.Close();
      return added;
    }
  }
  return Ok();
}

efi::Status DnsClient::Resolve(std::string_view hostName) {
  // Until this resolution succeeds, the address of an earlier one is no server to connect to.
  gResolvedByLast = false;
  transactionId_ = uint16_t(MakeRandomId());
  auto query = DnsQuery::Build(hostName, transactionId_);
  if (!query) {
    Trace("DNS: host name %a cannot be asked\n", hostName);
    return query.status();
  }
  if (auto sent = udp_.Send(query->bytes()); !sent) {
    Trace("DNSTransmit Fail\n");
    return sent.status();
  }
  auto response = udp_.Receive();
  if (!response) {
    Trace("DNS Receive Fail: %r\n", response.status());
    return response.status();
  }
  const DnsAnswer answer = ReadDnsResponse(*query, *response);
  if (!answer.accepted) {
    Trace(DnsRejectionText(answer.rejection));
    return kDnsResponseRejected;
  }
  gResolved = answer.address;
  gResolvedByLast = true;
  Trace("RemoteIP = %d.%d.%d.%d\n", gResolved.addr[0], gResolved.addr[1], gResolved.addr[2], gResolved.addr[3]);
  return status::kSuccess;
}

}  // namespace vorn::net
