// The dashboard, its boot menu popup and the front page as the front end's screens: what they put into the front
// end's links and the exit actions' neighbours, and what they release when it ends.
#pragma once

#include "pages/front/front_links.h"

namespace vorn::features {

// Chains the dashboard's preparation after the screens prepared before it (the Advanced mode's).
void DashboardLinksFill(pages::FrontEndLinks& links);
void DashboardScreensRelease();

}  // namespace vorn::features
