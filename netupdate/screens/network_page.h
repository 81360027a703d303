// The internet update's page: a dialog over the firmware update utility with five groups, one
// shown at a time (the connection choice, the PPPoE account, the fixed addresses, the offered
// file and the result). Its buttons and fields drive the update session; the offered file is
// downloaded with a progress box and handed to the utility's flash path.
#pragma once

#include "pages/tree/page_item.h"

namespace vorn::net {

// The utility's internet entry and the method page's internet choice: asks for the network stack
// first, then shows the page (or goes straight to the index check while a link is up).
void NetUpdateOpenPage();
pages::PageItem* NetUpdatePageTree();
// The group now shown, by its node id.
pages::NodeId NetUpdateShownGroup();
void NetUpdatePageRelease();

}  // namespace vorn::net
