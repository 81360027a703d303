// The one place control events become actions. Every control reports (its descriptor, the event)
// here; by the event, the descriptor's class and role and, for engine rows, the question's type,
// the callback writes the engine's working cache and calls the driver, opens submenus and dialogs,
// navigates back, fills the dialogs' stores, drives the live refresh, or calls the handler a page
// builder put into the element's payload. Keys no control used go on to the hot keys.
#pragma once

#include "pages/tree/page_event.h"
#include "pages/tree/page_item.h"

namespace vorn::pages {

void PageEventCallback(ItemDescriptor* descriptor, const PageEvent& event);

}  // namespace vorn::pages
