// Bringing the link to the update server up: by DHCP on a cable, by PPPoE with an account, or
// with fixed IPv4 settings; on a second network device when the first fails; then resolving the
// update server (retrying timeouts on the fallback DNS server) and opening the HTTP connection
// that the index fetch and the download use. The screens show what a failure means.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "netupdate/client/client_protocols.h"
#include "netupdate/ppp/pppoe_config.h"
#include "platform/base/result.h"

namespace vorn::net {

enum class ConnectionKind : uint8_t { None = 0, Dhcp = 1, Pppoe = 2, FixedIp = 3 };

// The four addresses typed for a fixed link, first octet first.
struct FixedAddresses {
  efi::Ipv4Address station{};
  efi::Ipv4Address subnetMask{};
  efi::Ipv4Address gateway{};
  efi::Ipv4Address dnsServer{};
};

// How a failed bring-up is shown: before the link carried anything, or after (the link is then
// taken down by whoever shows it).
enum class LinkFailure : uint8_t { BeforeLink, AfterLink };

struct LinkOutcome {
  efi::Status status = status::kSuccess;
  std::optional<LinkFailure> failure;  // set for every failure the screens must show
};

// The link state: one owner, the update screens.
class NetworkLink {
 public:
  explicit NetworkLink(efi::Handle image) : image_(image) {}
  // A PPPoE session still open ends with its owner: it holds the link's configuration.
  ~NetworkLink();
  NetworkLink(const NetworkLink&) = delete;
  NetworkLink& operator=(const NetworkLink&) = delete;

  // Installs (or finds) the client interfaces.
  efi::Status InstallClient();
  // The bring-up for `kind` with the account or the addresses it needs; the update server is
  // `host`. A fixed link tries a second device when there are exactly two.
  LinkOutcome Connect(ConnectionKind kind, std::string_view host);

  // The account for PPPoE; the link holds at most 40 characters of each.
  void SetAccount(std::string_view name, std::string_view password);
  void SetFixedAddresses(const FixedAddresses& addresses) { fixed_ = addresses; }

  // Ends the link that is up (or the attempt of `kind` when none is) and forgets the device.
  void Stop();

  bool Up() const { return up_; }
  ConnectionKind Kind() const { return up_ ? linkKind_ : kind_; }
  const ClientInterfaces& Client() const { return client_; }
  HttpClient* Http() const { return http_; }
  uint8_t DeviceIndex() const { return deviceIndex_; }

 private:
  struct Link {
    efi::Handle device = nullptr;
    efi::Ipv4Address station{};
    efi::Ipv4Address subnetMask{};
    efi::Ipv4Address dnsServer{};
    efi::Ip4IpConfigData* routes = nullptr;  // null: the link needs none
  };

  LinkOutcome LinkUp(std::string_view host);
  LinkOutcome CableUp(Link& link);
  LinkOutcome PppoeUp(Link& link);
  LinkOutcome PppoeOnDevice(efi::Handle device, bool last, Link& link);
  LinkOutcome FixedUp(Link& link);
  LinkOutcome Serve(const Link& link, std::string_view host);
  efi::Status Resolve(const Link& link, std::string_view host);

  efi::Handle image_;
  ClientInterfaces client_;
  ConnectionKind kind_ = ConnectionKind::None;
  ConnectionKind linkKind_ = ConnectionKind::None;
  bool up_ = false;
  uint8_t deviceIndex_ = 0;
  efi::Ip4IpConfigData ipConfig_{};
  efi::Ip4RouteTable fixedRoute_{};
  FixedAddresses fixed_;
  std::array<char, ppp::kLoginFieldSize> loginName_{};
  std::array<char, ppp::kLoginFieldSize> loginPassword_{};
  ppp::PppoeConfig pppoeConfig_{};
  void* pppoeContext_ = nullptr;
  DnsClient* dns_ = nullptr;
  HttpClient* http_ = nullptr;
};

}  // namespace vorn::net
