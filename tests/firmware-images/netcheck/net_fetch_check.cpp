/*
 * Reads one UEFI variable and, when it is there, walks the update client through a fetch over a
 * DHCP link. The stored bytes become a request holding a flag and an index path. That request
 * steers a single straight run: connect, fetch the index, download the newest archive, hand the
 * unpacked image to the flash driver check, disconnect. Each step needs the one before it, so the
 * first failed status ends the run, and the trace is its only output.
 */
#include "tests/firmware-images/netcheck/net_fetch_check.h"

#include <optional>
#include <string>

#include "netupdate/client/client_protocols.h"
#include "netupdate/client/client_settings.h"
#include "netupdate/client/client_trace.h"
#include "netupdate/screens/network_link.h"
#include "netupdate/screens/update_flow.h"
#include "platform/services/firmware.h"
#include "platform/services/variables.h"

namespace vorn::netcheck {
namespace {

// Read under kNetFetchCheckGuid; name and GUID must both match for the run to start.
constexpr char16_t kCheckVariable[] = u"VornNetFetchCheck";
constexpr char kIndexPath[] = "/pub/VORN/mb/idx/AM4/private/TARNE-B100Q-L.idx";

// What the test asks for: byte 0 holds flags, the rest (when given) is the index path.
struct CheckRequest {
  // These defaults hold when the variable is present but says nothing more, for example when it is
  // empty.
  bool pauseBeforeDownload = false;
  std::string indexPath = kIndexPath;
};
constexpr uint8_t kPauseBeforeDownload = 0x01;
// Long enough for the server's keep-alive to end, as while a user reads the offer.
constexpr uint64_t kPauseMicroseconds = 3'000'000;
constexpr size_t kIndexPathLimit = 127;

// Nothing when the variable cannot be read, which means no check. The bytes 01 2F 61 give a pause
// and the index path "/a"; the single byte 01 gives a pause and the default path.
std::optional<CheckRequest> Asked() {
  auto stored = fw::VariableReadAlloc(kCheckVariable, kNetFetchCheckGuid);
  if (!stored) return std::nullopt;
  CheckRequest request;
  const Bytes value = stored->bytes();
  if (!value.empty()) request.pauseBeforeDownload = (value[0] & kPauseBeforeDownload) != 0;
  // Up to 128 bytes count: one of flags and 127 of path. A longer value keeps its flags, but its
  // path is ignored in favour of the default.
  if (value.size() > 1 && value.size() <= 1 + kIndexPathLimit)
    request.indexPath.assign(reinterpret_cast<const char*>(value.data()) + 1, value.size() - 1);
  return request;
}

// Only kSuccess lets the run go on; a warning status stops it as an error does.
bool Step(const char* what, efi::Status status) {
  net::Trace("vorn-netcheck: %a %r\n", what, status);
  return status == efi::status::kSuccess;
}

// Joins folder and file name with a slash and turns backslashes round: "\pub\x" and "b.zip" give
// "/pub/x/b.zip". Each UTF-16 unit is cut to one byte, so the path is exact for ASCII names.
std::string ServerPath(const net::IndexEntry& entry) {
  std::string path;
  for (char16_t c : entry.romPath + u"/" + entry.name) path.push_back(c == u'\\' ? '/' : char(c));
  return path;
}

// What the update screens do with a DHCP choice: the link, the index, the newest archive.
void RunCheck(efi::Handle image, const CheckRequest& request) {
  // The link supplies both the protocol table and the HTTP client, so everything below runs while
  // it is in scope.
  net::NetworkLink link(image);
  if (!Step("link", link.Connect(net::ConnectionKind::Dhcp, net::kUpdateServerA).status)) return;
  const net::ClientInterfaces& client = link.Client();
  net::HttpClient* http = link.Http();
  const std::string host(net::kUpdateServerA);
  if (!Step("index fetched", client.http->GET_Idx(client.http, http, host.c_str(), request.indexPath.c_str()))) return;
  const net::IndexEntry& newest = http->Index().newest;
  net::Trace("vorn-netcheck: newest: version %d of %d entries\n", newest.version, http->IndexCount());
  // Without a name there is no archive to ask for, so the run ends after the version trace.
  if (newest.name.empty()) return;
  const std::string path = ServerPath(newest);
  if (request.pauseBeforeDownload) fw::Stall(kPauseMicroseconds);
  void* rom = nullptr;
  uint64_t romSize = 0;
  const efi::Status downloaded =
      client.download->Download_File(client.download, host.c_str(), path.c_str(), true, true, &rom, &romSize);
  if (!Step("archive downloaded", downloaded)) return;
  net::Trace("vorn-netcheck: unpacked: %s, %d bytes\n", http->OutFileName(), romSize);
  const net::FlashStart start = net::StartDownloadedFlashDriver(Bytes(static_cast<const uint8_t*>(rom), romSize));
  net::Trace("vorn-netcheck: flash driver: %a\n", start == net::FlashStart::Started ? "started"
                                                  : start == net::FlashStart::NotUefiBios
                                                      ? "Selected file is not a UEFI BIOS!"
                                                      : "Selected file is not a proper BIOS!");
  Step("disconnected", client.http->HttpDisconnect(client.http, http));
}

}  // namespace

void RunNetFetchCheckIfAsked(efi::Handle image) {
  if (const auto request = Asked()) RunCheck(image, *request);
}

}  // namespace vorn::netcheck
