#include "pages/widgets/containers/focus_cycle_container.h"

#include "pages/widgets/widget_messages.h"

namespace vorn::pages {

void CFocusCycleContainer::OnMessage(uint32_t code) {
  switch (WidgetMessage{code}) {
    case WidgetMessage::NavigateLeft:
    case WidgetMessage::NavigateUp: MoveAmongChildren(false, true); return;
    case WidgetMessage::NavigateRight:
    case WidgetMessage::NavigateDown:
    case WidgetMessage::NavigateTab: MoveAmongChildren(true, true); return;
    case WidgetMessage::FocusIn: TakeFocusIn(true); return;
    default: return;  // absorbed: nothing leaves the ring
  }
}

}  // namespace vorn::pages
