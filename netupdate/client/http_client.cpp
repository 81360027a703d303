#include "netupdate/client/http_client.h"

#include "netupdate/client/client_settings.h"
#include "netupdate/client/client_trace.h"
#include "netupdate/client/dns_client.h"
#include "netupdate/client/http_response.h"
#include "netupdate/client/usb_copy.h"
#include "netupdate/client/zip_entry.h"

namespace vorn::net {
namespace {

// The request is at most this long, its terminator included.
constexpr size_t kRequestLimit = 1024;

DownloadProgress gProgress;
DownloadObserver gObserver = nullptr;
void* gObserverContext = nullptr;

bool IsRequestText(std::string_view text) {
  for (char c : text)
    if (uint8_t(c) <= ' ' || uint8_t(c) >= 0x7F) return false;
  return !text.empty();
}

// A connection that was closed under us, as opposed to a server that answered badly. The stack
// refuses to send or receive on a connection that has gone to its closed state.
bool IsConnectionLost(Status status) {
  return status == efi::status::kConnectionFin || status == efi::status::kConnectionReset ||
         status == status::kNotStarted || status == status::kAccessDenied;
}

}  // namespace

std::optional<std::string> BuildGetRequest(std::string_view host, std::string_view path) {
  if (!IsRequestText(host) || host.size() > kHostNameLimit) return std::nullopt;
  if (!IsRequestText(path) || path.size() > kRequestPathLimit || path.front() != '/') return std::nullopt;
  std::string request;
  request.reserve(kRequestLimit);
  request += "GET ";
  request += path;
  request += " HTTP/1.1\r\nAccept: */*\r\nAccept-Encoding: identity\r\nHost: ";
  request += host;
  request += "\r\nConnection: Keep-Alive\r\n\r\n";
  if (request.size() >= kRequestLimit) return std::nullopt;
  return request;
}

DownloadProgress CurrentDownloadProgress() { return gProgress; }

void SetDownloadObserver(DownloadObserver observer, void* context) {
  gObserver = observer;
  gObserverContext = context;
}

HttpClient::HttpClient(efi::Handle image, efi::Handle controller, const efi::Ipv4Address& station,
                       const efi::Ipv4Address& mask)
    : image_(image),
      controller_(controller),
      tcp_(image, TcpEndpoints{.station = station, .subnetMask = mask, .serverPort = kHttpPort}) {}

Result<void> HttpClient::Connect(efi::Handle device, const efi::Ip4IpConfigData* config) {
  if (device == nullptr) return Fail(status::kInvalidParameter);
  device_ = device;
  ipConfig_ = config;
  const auto server = ServerAddressToConnect();
  if (!server || *server == efi::Ipv4Address{}) {
    Trace("HTTP: no server address was resolved\n");
    return Fail(status::kNotReady);
  }
  tcp_.SetServer(*server);
  if (auto opened = tcp_.Open(device, config); !opened) {
    Trace("Open Tcp4 Protocol Fail\n");
    return opened;
  }
  if (auto connected = tcp_.Connect(); !connected) {
    tcp_.Close();
    return connected;
  }
  stale_ = false;
  return Ok();
}

Result<void> HttpClient::Reconnect() {
  if (device_ == nullptr) return Fail(status::kNotStarted);
  Trace("HTTP: connecting again\n");
  tcp_.Close();
  TRY(tcp_.Open(device_, ipConfig_));
  TRY(tcp_.Connect());
  stale_ = false;
  return Ok();
}

Result<HttpClient::Body> HttpClient::GetOnce(const std::string& request, size_t cap) {
  // Cleared first: a request that could not even be sent was not answered.
  answered_ = false;
  TRY(tcp_.Send(AsBytes(request.data(), request.size())));
  HttpResponseReader reader(cap);
  auto received = tcp_.ReceiveUntil([&](Bytes segment) -> Result<bool> {
    answered_ = answered_ || !segment.empty();
    TRY(reader.Feed(segment));
    gProgress = {.total = reader.DeclaredLength().value_or(0), .received = reader.Received()};
    if (gObserver != nullptr) gObserver(gObserverContext);
    return !reader.Complete();
  });
  // A close after the header ends a body that runs to it; before, the connection was lost.
  if (!received && received.status() == efi::status::kConnectionFin && reader.HeaderSeen())
    received = reader.FeedClose();
  stale_ = !received || reader.ServerCloses() || !tcp_.Connected();
  Trace("ReceiveFile fin, Status = %r\n", received.status());
  gProgress = {};
  if (!received) {
    if (reader.StatusCode() != 0 && reader.StatusCode() != kHttpOk)
      Trace("HTTP: the server answered %d\n", reader.StatusCode());
    return Fail(received.status());
  }
  Body body;
  body.size = size_t(reader.Received());
  body.bytes = reader.TakeBody();
  return body;
}

Result<HttpClient::Body> HttpClient::Get(std::string_view host, std::string_view path, size_t cap) {
  const auto request = BuildGetRequest(host, path);
  if (!request) {
    Trace("GET Fail\n");
    return Fail(kHttpPlainError);
  }
  bool reconnected = false;
  // A keep-alive connection may have been closed by the server since the last answer.
  if (stale_ || !tcp_.StillEstablished()) {
    TRY(Reconnect());
    reconnected = true;
  }
  auto body = GetOnce(*request, cap);
  if (!body && !reconnected && !answered_ && IsConnectionLost(body.status())) {
    // The server closed the idle connection while the user decided: one fresh attempt.
    TRY(Reconnect());
    body = GetOnce(*request, cap);
  }
  return body;
}

efi::Status HttpClient::GetIndex(std::string_view host, std::string_view path) {
  auto body = Get(host, path, kIndexSizeLimit);
  if (!body) {
    Trace("HTTP_GET cmd fail\n");
    return body.status() == status::kNotFound ? kHttpPlainError : body.status();
  }
  index_ = ParseUpdateIndex(Bytes(body->bytes.get(), body->size));
  if (index_.entries.empty()) Trace("can't find <version>\n");
  Trace("Now version is :%04d\n", index_.newest.version);
  return status::kSuccess;
}

Result<void> HttpClient::Unzip() {
  auto entry = ReadFirstEntry(Archive());
  if (!entry) {
    Trace("Unzip: the archive's first entry is not a usable image (%r)\n", entry.status());
    return Fail(entry.status());
  }
  uint32_t computed = 0;
  auto image = InflateEntry(*entry, &computed);
  if (!image) {
    if (image.status() == status::kCrcError) Trace("Check CRC32 error: %x != %x\n", entry->crc32, computed);
    return Fail(image.status());
  }
  Trace("Check CRC32 ok!!\n");
  rom_ = std::move(image->bytes);
  romSize_ = image->size;
  outFileName_ = entry->fileName;
  return Ok();
}

efi::Status HttpClient::DownloadFile(std::string_view host, std::string_view path, bool unzip, bool copyToUsb,
                                     void** rom, uint64_t* romSize) {
  auto body = Get(host, path, kArchiveSizeLimit);
  if (!body) {
    Trace("HTTP_RecieveFile Fail\n");
    return body.status() == status::kNotFound ? kHttpPlainError : body.status();
  }
  zipRom_ = std::move(body->bytes);
  zipRomSize_ = body->size;
  Trace("HTTPptr->zipRomSize = %d\n", zipRomSize_);
  if (unzip) {
    const auto unzipped = Unzip();
    if (rom != nullptr) *rom = rom_.get();
    if (romSize != nullptr) *romSize = romSize_;
    if (!unzipped) {
      Trace("File Unzip fail, Status = %r\n", unzipped.status());
      return unzipped.status();
    }
  }
  // Only an image that passed the archive's checks is kept, and only under the index's name.
  if (copyToUsb && unzip) {
    if (const auto name = UsbCopyName(path)) {
      Trace("Copy to USB: %r\n", CopyFileToUsb(*name, Image()));
    } else {
      Trace("Copy to USB: the index names no file an image can be kept as\n");
    }
  }
  return status::kSuccess;
}

efi::Status HttpClient::Disconnect() {
  tcp_.Close();
  stale_ = true;
  return status::kSuccess;
}

}  // namespace vorn::net
