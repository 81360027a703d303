// The internet update's steps over a link that is up, apart from the page that shows them: the
// index fetch with its offer, the download, and starting the downloaded image's flash driver.
#pragma once

#include <string>
#include <variant>

#include "netupdate/screens/network_link.h"
#include "netupdate/screens/update_check.h"
#include "platform/base/bytes.h"

namespace vorn::net {

// A newer firmware the index names.
struct UpdateOffer {
  std::string serverPath;  // ASCII, "/" separated
  std::u16string fileName;
};

// Fetches this board's index from `server`; the offer, or how the update ends (IndexMissing, or
// UpToDate also for a newer entry that cannot be turned into a path).
std::variant<UpdateOffer, UpdateStop> CheckIndex(NetworkLink& link, UpdateServer server);

// Downloads and unpacks the offered archive (the image is copied to the USB drives too). The
// image stays in the download client until the next download.
Result<Bytes> DownloadOffer(NetworkLink& link, UpdateServer server, const UpdateOffer& offer);

// Starting the image's flash driver, as the page reports it.
enum class FlashStart : uint8_t {
  Started,        // the driver runs and accepts the image
  NotUefiBios,    // untrusted, unsigned, refused by LoadImage or not started
  NotProperBios,  // no flash interface after the start, or it refuses the image
};
FlashStart StartDownloadedFlashDriver(Bytes image);

}  // namespace vorn::net
