// The HTTP client behind VornHttpProtocol and VornDownloadProtocol: one keep-alive connection to
// port 80 of the resolved update server, GET requests on it, the update index, and the download of
// the archive that is unpacked and copied to USB drives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "netupdate/client/tcp_exchange.h"
#include "netupdate/client/update_index.h"

namespace vorn::net {

// The value the HTTP members return for a plain failure (an HTTP status other than 200, a request
// that could not be sent).
inline constexpr efi::Status kHttpPlainError = efi::Status(~uintptr_t(0));
// A request path and a host name may be no longer than these.
inline constexpr size_t kRequestPathLimit = 127;
inline constexpr size_t kHostNameLimit = 255;

// The request text for a path on a host; nothing for a value that is too long, empty or holds a
// blank or control character, so that no outside text can shape the request.
std::optional<std::string> BuildGetRequest(std::string_view host, std::string_view path);

// Bytes of the running download: the declared total (0 while unknown) and those received. Both
// are 0 while no receive runs.
struct DownloadProgress {
  uint64_t total = 0;
  uint64_t received = 0;
};
DownloadProgress CurrentDownloadProgress();
// Called in the receive loop after each segment of a download, outside any notification, so that
// a progress box is drawn there rather than from a timer (null: nobody).
using DownloadObserver = void (*)(void* context);
void SetDownloadObserver(DownloadObserver observer, void* context);

class HttpClient {
 public:
  HttpClient(efi::Handle image, efi::Handle controller, const efi::Ipv4Address& station, const efi::Ipv4Address& mask);

  // HTTPConnect: the TCP4 child on the device, configured towards the resolved server, connected.
  Result<void> Connect(efi::Handle device, const efi::Ip4IpConfigData* config);
  // GET_Idx: fetches and reads the index; its records stay until the next fetch.
  efi::Status GetIndex(std::string_view host, std::string_view path);
  // Download_File; `rom` and `romSize` receive the unpacked image (owned by the client) when
  // `unzip` is set, even when unpacking failed (then they keep the earlier image). With `copyToUsb`
  // the unpacked image, once its checks passed, goes to the USB drives as UsbCopyName(path); an
  // archive that is not unpacked is never copied.
  efi::Status DownloadFile(std::string_view host, std::string_view path, bool unzip, bool copyToUsb, void** rom,
                           uint64_t* romSize);
  // HttpDisconnect.
  efi::Status Disconnect();

  const UpdateIndex& Index() const { return index_; }
  uint8_t IndexCount() const { return uint8_t(index_.entries.size()); }
  Bytes Archive() const { return Bytes(zipRom_.get(), zipRomSize_); }
  Bytes Image() const { return Bytes(rom_.get(), romSize_); }
  const std::u16string& OutFileName() const { return outFileName_; }
  const efi::Ip4IpConfigData* IpConfig() const { return ipConfig_; }
  efi::Handle ImageHandle() const { return image_; }
  efi::Handle Controller() const { return controller_; }

 private:
  struct Body {
    fw::PoolPtr<uint8_t> bytes;
    size_t size = 0;
  };
  // One GET; a connection the server closed meanwhile is opened again once.
  Result<Body> Get(std::string_view host, std::string_view path, size_t cap);
  Result<Body> GetOnce(const std::string& request, size_t cap);
  Result<void> Reconnect();
  Result<void> Unzip();

  efi::Handle image_;
  efi::Handle controller_;
  efi::Handle device_ = nullptr;
  const efi::Ip4IpConfigData* ipConfig_ = nullptr;
  TcpExchange tcp_;
  // The server asked to close, or the last exchange broke: the next request reconnects first.
  bool stale_ = false;
  // The server sent something in answer to the last request: it is not retried.
  bool answered_ = false;
  UpdateIndex index_;
  fw::PoolPtr<uint8_t> zipRom_;
  size_t zipRomSize_ = 0;
  fw::PoolPtr<uint8_t> rom_;
  size_t romSize_ = 0;
  std::u16string outFileName_;
};

}  // namespace vorn::net
