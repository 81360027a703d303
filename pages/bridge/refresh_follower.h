// The rows of questions that refresh on another driver's signal. The engine reads such a question
// again the moment its event group is signalled; its rows on the page lists shown are drawn afresh
// on the main loop's next pass, outside the notification.
#pragma once

#include "pages/tree/page_item.h"

namespace vorn::pages {

// Starts and stops listening for signalled questions (the front end's start and end).
void RefreshFollowStart();
void RefreshFollowStop();

// Shows the rows of `list` whose questions were signalled since the last call, and forgets the
// signals; true when a row of the list was among them.
bool RefreshSignalledRows(PageItem& list);

}  // namespace vorn::pages
