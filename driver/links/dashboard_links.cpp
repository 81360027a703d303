#include "driver/links/dashboard_links.h"

#include "features/modes/dashboard_screens.h"
#include "pages/front/front_links.h"

namespace vorn::driver {
namespace {

// The release of the screens linked in before these; the dashboard goes first.
void (*&ReleasedAfter())() {
  static void (*release)() = nullptr;
  return release;
}

void ReleaseDashboardThenOthers() {
  features::DashboardScreensRelease();
  if (void (*after)() = ReleasedAfter()) after();
}

}  // namespace

void DashboardLinksInstall() {
  pages::FrontEndLinks& links = pages::FrontLinks();
  features::DashboardLinksFill(links);
  if (links.screensRelease != ReleaseDashboardThenOthers) ReleasedAfter() = links.screensRelease;
  links.screensRelease = ReleaseDashboardThenOthers;
}

}  // namespace vorn::driver
