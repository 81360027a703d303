// The dialogs every screen shares, as one set: what the front end's links call, and their release
// when the front end ends.
#pragma once

#include "pages/front/front_links.h"

namespace vorn::features {

// Puts the confirm box, the exit actions, the hot keys of this layer, the password dialog, the
// popup list and the POST services' graphical popups into the front end's links.
void DialogLinksFill(pages::FrontEndLinks& links);
// Drops every dialog's controls and tree (the front end's teardown, before the toolkit goes).
void DialogsRelease();

}  // namespace vorn::features
