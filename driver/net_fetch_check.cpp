#include "driver/net_fetch_check.h"

#include <algorithm>
#include <optional>
#include <string>

#include "netupdate/client/client_protocols.h"
#include "netupdate/client/client_settings.h"
#include "netupdate/client/client_trace.h"
#include "platform/services/firmware.h"
#include "platform/services/variables.h"

namespace vorn::driver {
namespace {

constexpr char16_t kCheckVariable[] = u"VornNetFetchCheck";
constexpr char kIndexPath[] = "/pub/VORN/mb/idx/AM4/private/TARNE-B100Q-L.idx";

// What the test asks for: byte 0 holds flags, the rest (when given) is the index path.
struct CheckRequest {
  bool pauseBeforeDownload = false;
  std::string indexPath = kIndexPath;
};
constexpr uint8_t kPauseBeforeDownload = 0x01;
// Long enough for the server's keep-alive to end, as while a user reads the offer.
constexpr uint64_t kPauseMicroseconds = 3'000'000;
constexpr size_t kIndexPathLimit = 127;

std::optional<CheckRequest> Asked() {
  auto stored = fw::VariableReadAlloc(kCheckVariable, kNetFetchCheckGuid);
  if (!stored) return std::nullopt;
  CheckRequest request;
  const Bytes value = stored->bytes();
  if (!value.empty()) request.pauseBeforeDownload = (value[0] & kPauseBeforeDownload) != 0;
  if (value.size() > 1 && value.size() <= 1 + kIndexPathLimit)
    request.indexPath.assign(reinterpret_cast<const char*>(value.data()) + 1, value.size() - 1);
  return request;
}

bool Step(const char* what, efi::Status status) {
  net::Trace("vorn-netcheck: %a %r\n", what, status);
  return status == efi::status::kSuccess;
}

// The device's handles carry every service binding: the one that gave the lease serves the rest.
struct Handles {
  uintptr_t count = 0;
  efi::Handle* buffer = nullptr;
  ~Handles() { fw::FreeAndNull(buffer); }
};

std::string ServerPath(const net::IndexEntry& entry) {
  std::string path;
  for (char16_t c : entry.romPath + u"/" + entry.name) path.push_back(c == u'\\' ? '/' : char(c));
  return path;
}

void RunCheck(efi::Handle image, const CheckRequest& request) {
  auto client = net::InstallClient(image);
  if (!Step("client installed", client.status())) return;
  Handles devices;
  if (!Step("DHCP devices", client->cable->DeviceHandle(client->cable, &devices.count, &devices.buffer))) return;
  efi::Ip4IpConfigData config{};
  efi::Handle device = nullptr;
  for (uintptr_t i = 0; i < devices.count && device == nullptr; ++i)
    if (Step("DHCP lease", client->cable->Start(client->cable, devices.buffer[i], &config))) device = devices.buffer[i];
  if (device == nullptr) return;

  net::ClientDnsLinkSettings() = {.dnsServer = net::kFallbackDnsServer, .station = config.stationAddress};
  net::DnsClient* dns = nullptr;
  if (!Step("DNS init", client->dns->DNSInit(client->dns, &dns, &config.subnetMask))) return;
  if (!Step("DNS connect", client->dns->DNSConnect(client->dns, device, &config, dns))) return;
  const std::string host(net::kUpdateServerA);
  if (!Step("DNS resolve", client->dns->GetIPbyName(client->dns, dns, host.c_str()))) return;

  Handles tcpDevices;
  if (!Step("TCP devices", client->http->DeviceHandle(client->http, &tcpDevices.count, &tcpDevices.buffer))) return;
  const bool sameDevice = std::find(tcpDevices.buffer, tcpDevices.buffer + tcpDevices.count, device) !=
                          tcpDevices.buffer + tcpDevices.count;
  if (!Step("TCP on the leased device", sameDevice ? efi::status::kSuccess : efi::status::kNotFound)) return;
  net::HttpClient* http = nullptr;
  if (!Step("HTTP init", client->http->HTTPInit(client->http, &http, &config.stationAddress, &config.subnetMask)))
    return;
  if (!Step("HTTP connect", client->http->HTTPConnect(client->http, device, &config, http))) return;
  client->http->clientState = client->download->clientState = http;
  if (!Step("index fetched", client->http->GET_Idx(client->http, http, host.c_str(), request.indexPath.c_str())))
    return;
  const net::IndexEntry& newest = http->Index().newest;
  net::Trace("vorn-netcheck: newest: version %d of %d entries\n", newest.version, http->IndexCount());
  if (newest.name.empty()) return;
  const std::string path = ServerPath(newest);
  if (request.pauseBeforeDownload) fw::Stall(kPauseMicroseconds);
  void* rom = nullptr;
  uint64_t romSize = 0;
  const efi::Status downloaded =
      client->download->Download_File(client->download, host.c_str(), path.c_str(), true, true, &rom, &romSize);
  if (!Step("archive downloaded", downloaded)) return;
  net::Trace("vorn-netcheck: unpacked: %s, %d bytes\n", http->OutFileName(), romSize);
  Step("disconnected", client->http->HttpDisconnect(client->http, http));
}

}  // namespace

void RunNetFetchCheckIfAsked(efi::Handle image) {
  if (const auto request = Asked()) RunCheck(image, *request);
}

}  // namespace vorn::driver
