// The Advanced mode, the change log and the board information as the front end's screens: what
// they put into the front end's links, and what they release when it ends.
#pragma once

#include "pages/front/front_links.h"

namespace vorn::features {

// Fills the Advanced mode's links (its page showing, root, list and panel tick), the save
// summary, and the preparation, first show and release of these screens.
void AdvancedLinksFill(pages::FrontEndLinks& links);
void AdvancedScreensRelease();

}  // namespace vorn::features
