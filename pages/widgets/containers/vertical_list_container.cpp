/*
 * Key actions and navigation messages meet in OnKey, which picks one move. A move starts from the
 * view's linked view, from an end of list_ or from the rows now in the viewport, scrolls where
 * needed, and then broadcasts the new focus. The linked view is written when a focus-in message
 * arrives, and Down and Up do nothing while it is null. Positions are compared in absolute
 * coordinates, but paging shifts list_'s own Y, which turns negative as the content moves up.
 */
#include "pages/widgets/containers/vertical_list_container.h"

#include "pages/tree/attributes.h"
#include "pages/widgets/focus_trail.h"
#include "pages/widgets/widget_messages.h"
#include "toolkit/app/application.h"

namespace vorn::pages {
namespace {

int32_t Top(const toolkit::CView& view) { return view.AbsoluteY(); }
int32_t Bottom(const toolkit::CView& view) { return view.AbsoluteY() + view.Height(); }

// Hidden children are passed over, so Home and EndOrReveal align to a row that is shown. With no
// visible child the result is null and both leave scroll and focus alone.
toolkit::CView* FirstVisibleChild(toolkit::CView& list) {
  for (toolkit::CView* child = list.FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child->Visible()) return child;
  }
  return nullptr;
}

toolkit::CView* LastVisibleChild(toolkit::CView& list) {
  for (toolkit::CView* child = list.LastChild(); child != nullptr; child = child->PrevSibling()) {
    if (child->Visible()) return child;
  }
  return nullptr;
}

// Null is accepted, so Home can hand over the result of a search that found nothing.
void Focus(toolkit::CView* view) {
  if (view != nullptr) toolkit::CApplication::Instance().BroadcastSetFocus(view);
}

}  // namespace

CVerticalListContainer::CVerticalListContainer(toolkit::CView* parent) : CControlBase(parent) {
  SetClassIdentity(&kVerticalListIdentity);
  pane_ = new CScrollPane(ContentView(), toolkit::DragAxis::kVertical);
  pane_->Release();  // its view holds it
  list_ = new toolkit::CView(pane_->View());
  list_->SetAutoSize(false);
  // The height follows the rows, not the viewport; OnHeightChanged leaves it alone for that
  // reason, and the paging code compares the two heights to see whether there is anything to
  // scroll.
  list_->SetAutoHeight(true);
  pane_->SetContent(list_);
  layout_ = new CListLayout();
  layout_->SetVertical(true);
  // The list view must take the layout before the Release below gives up the creator's reference.
  list_->SetLayout(layout_);
  layout_->Release();
}

CVerticalListContainer::~CVerticalListContainer() = default;

void CVerticalListContainer::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  const DesignScale& scale = CurrentDesignScale();
  // The inner cast to int32_t keeps a negative offset negative, and the outer one drops the
  // fraction: 10 design pixels at a scale of 1.25 give 12.
  layout_->SetStart(int32_t(float(int32_t(Extra(kListStart))) * scale.x));
  layout_->SetSpacing(int32_t(float(int32_t(Extra(kListSpacing))) * scale.x));
  layout_->Layout(*list_);
}

void CVerticalListContainer::OnWidthChanged() {
  CWidget::OnWidthChanged();
  toolkit::CView* content = ContentView();
  if (content == nullptr) return;
  if (!list_->AutoWidth()) list_->SetWidth(content->Width());
  pane_->View()->SetWidth(content->Width());
}

void CVerticalListContainer::OnHeightChanged() {
  CWidget::OnHeightChanged();
  toolkit::CView* content = ContentView();
  if (content == nullptr) return;
  if (!list_->AutoHeight()) list_->SetHeight(content->Height());
  pane_->View()->SetHeight(content->Height());
}

int32_t CVerticalListContainer::MarginY() const {
  return int32_t(float(int32_t(Extra(kListSpacing))) * CurrentDesignScale().y);
}
int32_t CVerticalListContainer::MarginX() const {
  return int32_t(float(int32_t(Extra(kListSpacing))) * CurrentDesignScale().x);
}

// The walk begins at the view itself, so list_ counts as inside itself, and a null view gives
// false.
bool CVerticalListContainer::Inside(const toolkit::CView* view) const {
  for (const toolkit::CView* at = view; at != nullptr; at = at->Parent()) {
    if (at == list_) return true;
  }
  return false;
}

// True means the key was recognised, even if the focus could not move; any other action value
// falls through to false.
bool CVerticalListContainer::OnKey(uint32_t action) {
  switch (ListKey{action}) {
    case ListKey::Down: Down(); return true;
    case ListKey::Up: Up(); return true;
    case ListKey::Home: Home(); return true;
    case ListKey::End: EndOrReveal(false); return true;
    case ListKey::RevealLast: EndOrReveal(true); return true;
    case ListKey::PageDown: PageDown(); return true;
    case ListKey::PageUp: PageUp(); return true;
  }
  return false;
}

void CVerticalListContainer::Down() {
  toolkit::CView* view = View();
  toolkit::CView* entry = view != nullptr ? view->LinkedView() : nullptr;
  if (entry == nullptr) return;
  // The search starts at the sibling after the entry, so the entry itself is not found again. When
  // nothing focusable follows, the move ends as the End key would.
  toolkit::CView* found = entry->NextSibling() != nullptr ? view->FindFocusableForward(entry->NextSibling()) : nullptr;
  if (found == nullptr) {
    EndOrReveal(false);
    return;
  }
  toolkit::CView* content = ContentView();
  // Scrolling is needed only if the target's bottom lies below the viewport's: with a viewport
  // from 100 to 400, a row from 380 to 420 scrolls and one from 340 to 380 does not.
  if (Inside(found) && Bottom(*found) > Bottom(*content)) {
    ScrollIntoView(list_, found, content, MarginY(), ScrollAxis::Vertical, ScrollAlign::Bottom);
  }
  Focus(found);
}

void CVerticalListContainer::Up() {
  toolkit::CView* view = View();
  toolkit::CView* entry = view != nullptr ? view->LinkedView() : nullptr;
  if (entry == nullptr) return;
  toolkit::CView* found = entry->PrevSibling() != nullptr ? view->FindFocusableBackward(entry->PrevSibling()) : nullptr;
  if (found == nullptr) {
    Home();
    return;
  }
  toolkit::CView* content = ContentView();
  if (Inside(found) && Top(*found) < Top(*content)) {
    ScrollIntoView(list_, found, content, MarginY(), ScrollAxis::Vertical, ScrollAlign::Top);
  }
  Focus(found);
}

void CVerticalListContainer::Home() {
  toolkit::CView* first = FirstVisibleChild(*list_);
  if (first == nullptr) return;
  toolkit::CView* content = ContentView();
  if (list_->Height() > content->Height()) {
    ScrollIntoView(list_, first, content, MarginX(), ScrollAxis::Vertical, ScrollAlign::Top);
  }
  Focus(View()->FindFocusableForward(first));
}

void CVerticalListContainer::EndOrReveal(bool reveal) {
  toolkit::CView* last = LastVisibleChild(*list_);
  if (last == nullptr) return;
  toolkit::CView* content = ContentView();
  if (list_->Height() > content->Height()) {
    ScrollIntoView(list_, last, content, MarginX(), ScrollAxis::Vertical, ScrollAlign::Bottom);
  }
  // The search runs backward from the last visible child, so the control found may sit before the
  // row that was scrolled to. The reference keeps it alive through both notifications below.
  toolkit::RefPtr<toolkit::CView> found = View()->FindFocusableBackward(last);
  if (!found) return;
  if (!reveal) {
    Focus(found.get());
    return;
  }
  // The focus trail and the containers' focus entries move to it; the keyboard focus stays.
  found->NotifyFocusGained();
  found->NotifyFocusLost();
}

void CVerticalListContainer::PageDown() {
  const toolkit::CView* view = View();
  const int32_t height = view->Height();
  const int32_t top = view->AbsoluteY();
  if (list_->Height() < height) return;
  int32_t step = height;
  for (const toolkit::CView* child = list_->FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (Top(*child) > top + height) break;
    if (Bottom(*child) > top + height) {
      step = Top(*child) - top;  // the child crossing the bottom edge comes to the top
      break;
    }
  }
  const int32_t rest = list_->Height() + list_->Y() - step;
  if (rest <= 0) return;
  // Near the end the shift is cut so that the list's bottom lands on the viewport's bottom. With a
  // viewport of 300, a list of 1000 at Y -500 and a step of 280, rest is 220 and delta is 220 +
  // 280 - 300 = 200, which leaves Y at -700.
  const int32_t delta = rest > step ? step : rest + step - height;
  list_->SetY(list_->Y() - delta);
  if (delta == 0) return;
  FocusFirstFullyShown(top, height);
}

void CVerticalListContainer::PageUp() {
  const toolkit::CView* view = View();
  const int32_t height = view->Height();
  const int32_t top = view->AbsoluteY();
  if (list_->Height() < height) return;
  int32_t step = height;
  for (const toolkit::CView* child = list_->FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (Top(*child) >= top) break;
    if (Bottom(*child) > top) {
      // With the viewport from 0 to 300 and a child from -20 to 40, the step is 300 - 40 = 260,
      // which moves the child's bottom from 40 to 300.
      step = height - (Bottom(*child) - top);  // the child crossing the top edge goes to the bottom
      break;
    }
  }
  int32_t delta = -list_->Y();
  if (delta == 0) return;
  // Delta starts as the whole distance back to Y 0, so capping it at the step can't pull the
  // list's start below its resting place.
  if (delta > step) delta = step;
  list_->SetY(list_->Y() + delta);
  FocusFirstFullyShown(top, height);
}

void CVerticalListContainer::FocusFirstFullyShown(int32_t top, int32_t height) {
  for (toolkit::CView* child = list_->FirstChild(); child != nullptr; child = child->NextSibling()) {
    // The search may return a view other than the child it starts from, so the position test is
    // made on the view found. The viewport doesn't move, so top and height taken before the shift
    // still hold, while Top reads the shifted positions.
    toolkit::CView* found = View()->FindFocusableForward(child);
    if (found != nullptr && Top(*found) > top && Top(*found) < top + height) {
      Focus(found);
      return;
    }
  }
}

void CVerticalListContainer::BringFocusIntoView() {
  toolkit::CView* trail = FocusTrailView();
  // The trail is shared by all containers and may point outside this list; list_ itself is
  // excluded because Inside accepts it.
  if (!Inside(trail) || trail == list_) return;
  toolkit::CView* content = ContentView();
  if (Bottom(*trail) > Bottom(*content)) {
    ScrollIntoViewNow(list_, trail, content, MarginY(), ScrollAlign::Bottom);
  } else if (Top(*trail) < Top(*content)) {
    ScrollIntoViewNow(list_, trail, content, MarginY(), ScrollAlign::Top);
  }
}

void CVerticalListContainer::OnMessage(uint32_t code) {
  // The reference keeps the view alive while the handlers below send messages and move the focus.
  toolkit::RefPtr<toolkit::CView> view = View();
  if (!view) return;
  switch (WidgetMessage{code}) {
    case WidgetMessage::Relayout:
      if (toolkit::CView* parent = view->Parent()) {
        if (CLayoutHelper* helper = CLayoutHelper::Of(*parent)) helper->ApplyItemOrder(*parent);
      }
      view->SendMessage(code);
      view->SetRenderDirty();
      return;
    case WidgetMessage::NavigateUp: OnKey(uint32_t(ListKey::Up)); return;
    case WidgetMessage::NavigateDown: OnKey(uint32_t(ListKey::Down)); return;
    case WidgetMessage::PageUp: OnKey(uint32_t(ListKey::PageUp)); return;
    case WidgetMessage::PageDown: OnKey(uint32_t(ListKey::PageDown)); return;
    case WidgetMessage::Home: OnKey(uint32_t(ListKey::Home)); return;
    case WidgetMessage::End: OnKey(uint32_t(ListKey::End)); return;
    case WidgetMessage::BringFocusIntoView: BringFocusIntoView(); return;
    case WidgetMessage::FocusIn:
      // The order matters: the view first remembers the trail it was handed, then becomes the
      // trail itself for the container above. Swapped, it would link to itself and the entry that
      // Down and Up start from would be lost.
      view->SetLinkedView(FocusTrailView());
      SetFocusTrailView(view.get());
      view->SendMessage(code);
      view->UpdateHighlight();
      return;
    case WidgetMessage::FocusOut: return;
    default: view->SendMessage(code); return;
  }
}

}  // namespace vorn::pages
