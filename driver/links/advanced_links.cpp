#include "driver/links/advanced_links.h"

#include "features/modes/advanced_screens.h"
#include "pages/front/front_links.h"

namespace vorn::driver {
namespace {

// The release of the screens linked in before these; they go after the Advanced mode's.
void (*&ReleasedAfter())() {
  static void (*release)() = nullptr;
  return release;
}

void ReleaseAdvancedThenOthers() {
  features::AdvancedScreensRelease();
  if (void (*after)() = ReleasedAfter()) after();
}

}  // namespace

void AdvancedLinksInstall() {
  pages::FrontEndLinks& links = pages::FrontLinks();
  features::AdvancedLinksFill(links);
  if (links.screensRelease != ReleaseAdvancedThenOthers) ReleasedAfter() = links.screensRelease;
  links.screensRelease = ReleaseAdvancedThenOthers;
}

}  // namespace vorn::driver
