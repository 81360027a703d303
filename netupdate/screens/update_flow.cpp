#include "netupdate/screens/update_flow.h"

#include "features/usb/flash_update.h"
#include "netupdate/client/client_trace.h"
#include "netupdate/screens/image_trust.h"

namespace vorn::net {

std::variant<UpdateOffer, UpdateStop> CheckIndex(NetworkLink& link, UpdateServer server) {
  const ClientInterfaces& client = link.Client();
  if (!link.Up() || link.Http() == nullptr) return UpdateStop::IndexMissing;
  const std::string host(UpdateServerHost(server));
  const std::string path = UpdateIndexPath(server);
  if (efi::IsError(client.http->GET_Idx(client.http, link.Http(), host.c_str(), path.c_str())))
    return UpdateStop::IndexMissing;
  const IndexEntry& newest = link.Http()->Index().newest;
  auto serverPath = OfferedServerPath(newest);
  if (!serverPath) return UpdateStop::UpToDate;
  return UpdateOffer{.serverPath = std::move(*serverPath), .fileName = newest.name};
}

Result<Bytes> DownloadOffer(NetworkLink& link, UpdateServer server, const UpdateOffer& offer) {
  const ClientInterfaces& client = link.Client();
  if (!link.Up() || link.Http() == nullptr) return Fail(status::kNotReady);
  const std::string host(UpdateServerHost(server));
  void* image = nullptr;
  uint64_t size = 0;
  TRY_STATUS(client.download->Download_File(client.download, host.c_str(), offer.serverPath.c_str(), true, true, &image,
                                            &size));
  if (image == nullptr || size == 0) return Fail(status::kNotFound);
  return Bytes(static_cast<const uint8_t*>(image), size);
}

FlashStart StartDownloadedFlashDriver(Bytes image) {
  const ImageTrust trust = DownloadedImageTrust(image);
  if (trust != ImageTrust::Verifiable) {
    Trace("Downloaded image refused: %a\n", trust == ImageTrust::Unsigned        ? "unsigned flash driver"
                                            : trust == ImageTrust::SecureBootOff ? "Secure Boot is not enforced"
                                                                                 : "no flash driver");
    return FlashStart::NotUefiBios;
  }
  if (auto started = features::JxFlashStartImageDriver(image); !started) {
    Trace("Downloaded image's flash driver not started: %r\n", started.status());
    return FlashStart::NotUefiBios;
  }
  Trace("Downloaded image's flash driver verified and started\n");
  auto flash = features::FlashUpdateLocate();
  if (!flash || !features::JxFlashCheckImage(**flash, image)) return FlashStart::NotProperBios;
  return FlashStart::Started;
}

}  // namespace vorn::net
