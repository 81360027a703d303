#include "driver/links/net_links.h"

#include "features/usb/flash_page.h"
#include "netupdate/screens/network_page.h"
#include "netupdate/screens/update_check.h"
#include "pages/front/front_links.h"

namespace vorn::driver {
namespace {

// The release of the screens linked in before these; they go after the network page.
void (*&ReleasedAfter())() {
  static void (*release)() = nullptr;
  return release;
}

void ReleaseNetworkThenOthers() {
  net::NetUpdatePageRelease();
  if (void (*after)() = ReleasedAfter()) after();
}

}  // namespace

void NetLinksInstall() {
  features::JxFlashNetLinks& links = features::JxFlashNet();
  links.enableNetworkStack = net::EnableNetworkStackAsked;
  links.openPage = net::NetUpdateOpenPage;
  pages::FrontEndLinks& front = pages::FrontLinks();
  if (front.screensRelease != ReleaseNetworkThenOthers) ReleasedAfter() = front.screensRelease;
  front.screensRelease = ReleaseNetworkThenOthers;
}

}  // namespace vorn::driver
