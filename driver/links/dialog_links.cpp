#include "driver/links/dialog_links.h"

#include "features/dialogs/dialogs.h"
#include "pages/front/front_links.h"

namespace vorn::driver {
namespace {

// The release of the screens linked in before the dialogs; the dialogs go after them.
void (*&ScreensReleasedBefore())() {
  static void (*release)() = nullptr;
  return release;
}

void ReleaseScreensAndDialogs() {
  if (void (*before)() = ScreensReleasedBefore()) before();
  features::DialogsRelease();
}

}  // namespace

void DialogLinksInstall() {
  pages::FrontEndLinks& links = pages::FrontLinks();
  features::DialogLinksFill(links);
  if (links.screensRelease != ReleaseScreensAndDialogs) ScreensReleasedBefore() = links.screensRelease;
  links.screensRelease = ReleaseScreensAndDialogs;
}

}  // namespace vorn::driver
