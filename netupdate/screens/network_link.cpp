#include "netupdate/screens/network_link.h"

#include <algorithm>
#include <cstring>

#include "netupdate/client/client_settings.h"
#include "netupdate/client/client_trace.h"
#include "netupdate/ppp/pppoe_config.h"
#include "platform/services/firmware.h"

namespace vorn::net {
namespace {

// The bring-up tries a second device only when there are exactly two.
constexpr size_t kDevicesWithRetry = 2;
// Timeouts retried on the fallback DNS server in one resolution.
constexpr int kResolveRetries = 2;
constexpr efi::Ipv4Address kHostMask = {{255, 255, 255, 255}};

LinkOutcome Failed(efi::Status status, LinkFailure failure) {
  return {.status = efi::IsError(status) ? status : status::kDeviceError, .failure = failure};
}

// A list of service handles from one of the client's DeviceHandle members.
template <typename Interface>
Result<fw::HandleBuffer> ServiceHandles(Interface* self,
                                        efi::Status EFIAPI (*list)(Interface*, uintptr_t*, efi::Handle**)) {
  uintptr_t count = 0;
  efi::Handle* buffer = nullptr;
  const efi::Status status = list(self, &count, &buffer);
  if (efi::IsError(status)) return Fail(status);
  return fw::HandleBuffer(buffer, count);
}

// The device's own binding in another list: bindings are matched by handle, not by position.
bool Holds(const fw::HandleBuffer& handles, efi::Handle device) {
  return std::find(handles.begin(), handles.end(), device) != handles.end();
}

void CopyLogin(std::string_view text, std::array<char, ppp::kLoginFieldSize>& field) {
  field.fill(0);
  std::copy_n(text.begin(), std::min(text.size(), field.size() - 1), field.begin());
}

}  // namespace

NetworkLink::~NetworkLink() {
  if (pppoeContext_ != nullptr) client_.pppoe->PPPOE_Stop(client_.pppoe, pppoeContext_);
}

efi::Status NetworkLink::InstallClient() {
  auto installed = net::InstallClient(image_);
  if (installed) client_ = *installed;
  return installed.status();
}

void NetworkLink::SetAccount(std::string_view name, std::string_view password) {
  CopyLogin(name, loginName_);
  CopyLogin(password, loginPassword_);
}

LinkOutcome NetworkLink::Connect(ConnectionKind kind, std::string_view host) {
  kind_ = kind;
  if (kind == ConnectionKind::None) return {.status = status::kInvalidParameter};
  if (const efi::Status installed = InstallClient(); client_.handle == nullptr)
    return Failed(installed, LinkFailure::BeforeLink);
  deviceIndex_ = 0;
  if (kind != ConnectionKind::FixedIp) return LinkUp(host);

  // The fixed kind counts the devices by their UDP4 service bindings.
  auto devices = fw::LocateHandles(efi::kUdp4ServiceBindingProtocolGuid);
  if (!devices) {
    Trace("Locate Handle Buffer support Ip4 Config = %r\n", devices.status());
    return {.status = devices.status()};
  }
  LinkOutcome outcome = LinkUp(host);
  if (efi::IsError(outcome.status) && devices->size() == kDevicesWithRetry) {
    deviceIndex_ = 1;
    outcome = LinkUp(host);
  }
  if (efi::IsError(outcome.status)) outcome.failure = LinkFailure::BeforeLink;
  return outcome;
}

LinkOutcome NetworkLink::LinkUp(std::string_view host) {
  Link link;
  LinkOutcome outcome;
  switch (kind_) {
    case ConnectionKind::Dhcp: outcome = CableUp(link); break;
    case ConnectionKind::Pppoe: outcome = PppoeUp(link); break;
    case ConnectionKind::FixedIp: outcome = FixedUp(link); break;
    case ConnectionKind::None: return {.status = status::kInvalidParameter};
  }
  if (outcome.failure) return outcome;
  return Serve(link, host);
}

LinkOutcome NetworkLink::CableUp(Link& link) {
  auto devices = ServiceHandles(client_.cable, client_.cable->DeviceHandle);
  if (!devices || devices->size() == 0) return Failed(devices.status(), LinkFailure::BeforeLink);
  efi::Status started = client_.cable->Start(client_.cable, (*devices)[0], &ipConfig_);
  if (efi::IsError(started) && devices->size() == kDevicesWithRetry) {
    deviceIndex_ = 1;
    started = client_.cable->Start(client_.cable, (*devices)[1], &ipConfig_);
  }
  if (efi::IsError(started)) return Failed(started, LinkFailure::BeforeLink);
  link = {.device = (*devices)[deviceIndex_],
          .station = ipConfig_.stationAddress,
          .subnetMask = ipConfig_.subnetMask,
          .dnsServer = kFallbackDnsServer,
          .routes = &ipConfig_};
  return {};
}

LinkOutcome NetworkLink::PppoeUp(Link& link) {
  auto devices = ServiceHandles(client_.pppoe, client_.pppoe->DeviceHandle);
  if (!devices || devices->size() == 0) return Failed(devices.status(), LinkFailure::BeforeLink);
  const bool retry = devices->size() == kDevicesWithRetry;
  LinkOutcome outcome = PppoeOnDevice((*devices)[0], !retry, link);
  if (outcome.failure && retry) {
    deviceIndex_ = 1;
    outcome = PppoeOnDevice((*devices)[1], true, link);
  }
  return outcome;
}

LinkOutcome NetworkLink::PppoeOnDevice(efi::Handle device, bool last, Link& link) {
  // A context of an earlier attempt ends before the next begins.
  if (pppoeContext_ != nullptr) client_.pppoe->PPPOE_Stop(client_.pppoe, std::exchange(pppoeContext_, nullptr));
  // The PPPoE client keeps the configuration for as long as its context lives.
  pppoeConfig_ = {};
  std::copy(loginName_.begin(), loginName_.end(), pppoeConfig_.loginName);
  std::copy(loginPassword_.begin(), loginPassword_.end(), pppoeConfig_.loginPassword);
  const efi::Status ready = client_.pppoe->PPPOEInit(client_.pppoe, device, &pppoeContext_, &pppoeConfig_);
  if (efi::IsError(ready)) {
    pppoeContext_ = nullptr;
    return Failed(ready, LinkFailure::BeforeLink);
  }
  // A first device that finds no concentrator has not carried anything yet.
  const efi::Status found = client_.pppoe->Discovery(client_.pppoe, pppoeContext_);
  if (efi::IsError(found))
    return Failed(found, last && deviceIndex_ == 0 ? LinkFailure::BeforeLink : LinkFailure::AfterLink);
  efi::Ipv4Address local{}, dns{};
  const efi::Status session = client_.pppoe->Session(client_.pppoe, pppoeContext_, &local, &dns);
  if (efi::IsError(session)) return Failed(session, LinkFailure::AfterLink);
  link = {.device = device,
          .station = local,
          .subnetMask = kHostMask,
          .dnsServer = dns == efi::Ipv4Address{} ? kFallbackDnsServer : dns,
          .routes = nullptr};
  return {};
}

LinkOutcome NetworkLink::FixedUp(Link& link) {
  auto devices = ServiceHandles(client_.dns, client_.dns->DNSDeviceHandle);
  if (!devices || devices->size() <= deviceIndex_) return Failed(devices.status(), LinkFailure::AfterLink);
  fixedRoute_ = {.subnetAddress = {}, .subnetMask = {}, .gatewayAddress = fixed_.gateway};
  ipConfig_ = {.stationAddress = fixed_.station,
               .subnetMask = fixed_.subnetMask,
               .routeTableSize = 1,
               .routeTable = &fixedRoute_};
  link = {.device = (*devices)[deviceIndex_],
          .station = fixed_.station,
          .subnetMask = fixed_.subnetMask,
          .dnsServer = fixed_.dnsServer,
          .routes = &ipConfig_};
  return {};
}

efi::Status NetworkLink::Resolve(const Link& link, std::string_view host) {
  const std::string name(host);
  ClientDnsLinkSettings() = {.dnsServer = link.dnsServer, .station = link.station};
  for (int retry = 0;; ++retry) {
    const efi::Status ready = client_.dns->DNSInit(client_.dns, &dns_, &link.subnetMask);
    if (efi::IsError(ready)) return ready;
    const efi::Status connected = client_.dns->DNSConnect(client_.dns, link.device, link.routes, dns_);
    if (efi::IsError(connected)) return connected;
    const efi::Status resolved = client_.dns->GetIPbyName(client_.dns, dns_, name.c_str());
    if (resolved != status::kTimeout || retry == kResolveRetries)
      return resolved == status::kSuccess ? resolved : (efi::IsError(resolved) ? resolved : status::kNotFound);
    ClientDnsLinkSettings().dnsServer = kFallbackDnsServer;
  }
}

LinkOutcome NetworkLink::Serve(const Link& link, std::string_view host) {
  auto udp = ServiceHandles(client_.dns, client_.dns->DNSDeviceHandle);
  if (!udp || !Holds(*udp, link.device)) return Failed(udp ? status::kNotFound : udp.status(), LinkFailure::AfterLink);
  const efi::Status resolved = Resolve(link, host);
  if (efi::IsError(resolved)) {
    // A fixed link leaves the verdict to Connect, which may try the other device.
    if (kind_ == ConnectionKind::FixedIp) return {.status = resolved};
    return Failed(resolved, LinkFailure::AfterLink);
  }
  auto tcp = ServiceHandles(client_.http, client_.http->DeviceHandle);
  if (!tcp || !Holds(*tcp, link.device)) return Failed(tcp ? status::kNotFound : tcp.status(), LinkFailure::AfterLink);
  const efi::Status ready = client_.http->HTTPInit(client_.http, &http_, &link.station, &link.subnetMask);
  if (efi::IsError(ready)) return Failed(ready, LinkFailure::AfterLink);
  const efi::Status connected = client_.http->HTTPConnect(client_.http, link.device, link.routes, http_);
  if (efi::IsError(connected)) return Failed(connected, LinkFailure::AfterLink);
  client_.http->clientState = client_.download->clientState = http_;
  if (connected == status::kSuccess) {
    up_ = true;
    linkKind_ = kind_;
  }
  return {.status = connected};
}

void NetworkLink::Stop() {
  if (client_.handle == nullptr) return;
  if (http_ != nullptr) client_.http->HttpDisconnect(client_.http, http_);
  // The resolution is long over; its UDP child goes back to the stack with the link.
  if (dns_ != nullptr) dns_->Close();
  switch (Kind()) {
    case ConnectionKind::Dhcp: client_.cable->Stop(client_.cable); break;
    case ConnectionKind::Pppoe:
      if (pppoeContext_ != nullptr) client_.pppoe->PPPOE_Stop(client_.pppoe, std::exchange(pppoeContext_, nullptr));
      pppoeConfig_ = {};
      break;
    case ConnectionKind::FixedIp:
    case ConnectionKind::None: break;
  }
  up_ = false;
}

}  // namespace vorn::net
