/*
 * Handles a small set of messages itself and drops the rest without calling the base class. Left
 * and right become key events for a horizontal list among the direct children; a focus-in updates
 * the focus entries and then follows them down to the control that gets reported.
 */
#include "pages/widgets/containers/vorn_setup_page_container.h"

#include "pages/widgets/widget_messages.h"
#include "toolkit/view/default_view_controller.h"

namespace vorn::pages {
namespace {

// Focus entries lead down at most this far (each container remembers the view below it).
constexpr int kMaxFocusDepth = 64;

}  // namespace

CVornSetupPageContainer::CVornSetupPageContainer(toolkit::CView* parent) : CPageContainer(parent) {
  SetClassIdentity(&kVornSetupPageIdentity);
}

void CVornSetupPageContainer::OnMessage(uint32_t code) {
  toolkit::RefPtr<toolkit::CView> view = View();
  const toolkit::CDefaultViewController& screen = toolkit::CDefaultViewController::Instance();
  // A view that is detached, or is the screen's own view or root view, handles no message here.
  if (!view || view->Parent() == nullptr || view.get() == screen.View() || view.get() == screen.RootView()) return;
  switch (WidgetMessage{code}) {
    case WidgetMessage::NavigateLeft:
    case WidgetMessage::NavigateRight: {
      constexpr uint32_t kPreviousTab = 1, kNextTab = 2;
      // Only the first horizontal list gets the key; without one the message ends here.
      for (toolkit::CView* child = view->FirstChild(); child != nullptr; child = child->NextSibling()) {
        toolkit::CViewController* controller = child->Controller();
        if (controller == nullptr || !controller->IsKindOf(&kHorizontalListIdentity)) continue;
        child->KeyEvent(code == Code(WidgetMessage::NavigateLeft) ? kPreviousTab : kNextTab);
        break;
      }
      return;
    }
    case WidgetMessage::NavigateTab: view->SendMessage(code); return;
    case WidgetMessage::FocusIn:
      // This comes before the report, which reads the linked view as it stands afterwards.
      TakeFocusIn(true);
      ReportFocusedControl();
      return;
    default: return;
  }
}

void CVornSetupPageContainer::ReportFocusedControl() {
  toolkit::CView* entry = View()->LinkedView();
  if (entry == nullptr || entry->Controller() == nullptr || !entry->Controller()->IsKindOf(&kPageContainerIdentity)) {
    return;
  }
  toolkit::CView* deepest = entry;
  // The walk stops at a view with no link, or after 64 steps, so links that form a loop can't hang
  // it.
  for (int depth = 0; depth < kMaxFocusDepth && deepest->LinkedView() != nullptr; ++depth) {
    deepest = deepest->LinkedView();
  }
  // Focus entries are the views of controls: only a control's focus-in starts a trail.
  auto* control = static_cast<CControlBase*>(deepest->Controller());
  if (control == nullptr || !CanReport()) return;
  Report(PageEvent{.code = uint32_t(EventCode::ContainerFocus), .focused = control->GetDescriptor()});
}

}  // namespace vorn::pages
