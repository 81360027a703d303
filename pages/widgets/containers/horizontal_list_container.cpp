#include "pages/widgets/containers/horizontal_list_container.h"

#include "core/input/action_map.h"
#include "pages/widgets/class_identities.h"
#include "pages/widgets/containers/vertical_list_container.h"
#include "pages/widgets/controls/control_looks.h"
#include "pages/widgets/focus_trail.h"
#include "pages/widgets/widget_messages.h"
#include "toolkit/app/application.h"

namespace vorn::pages {
namespace {

using engine::EngineAction;

int32_t Left(const toolkit::CView& view) { return view.AbsoluteX(); }
int32_t Right(const toolkit::CView& view) { return view.AbsoluteX() + view.Width(); }

}  // namespace

CHorizontalListContainer::CHorizontalListContainer(toolkit::CView* parent)
    : CControlBase(parent),
      pane_(new CScrollPane(ContentView(), toolkit::DragAxis::kBoth)),
      content_(new toolkit::CView(pane_->View())),
      layout_(new CListLayout()) {
  SetClassIdentity(&kHorizontalListIdentity);
  pane_->Release();  // its view keeps it
  content_->SetAutoSize(true);
  content_->SetAutoWidth(true);
  pane_->SetContent(content_);
  layout_->SetVertical(false);
  content_->SetLayout(layout_);
  layout_->Release();  // the content view keeps it
}

void CHorizontalListContainer::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  for (const AttributeRecord& record : list) {
    if (record.id == kActivateOnFocusMove) activateOnFocus_ = record.Flag();
    if (record.id == kNoWrap) noWrap_ = record.Flag();
  }
  layout_->SetStart(ScaledX(static_cast<float>(static_cast<int32_t>(Extra(kListStart)))));
  layout_->SetSpacing(Inset());
  layout_->Layout(*content_);
}

int32_t CHorizontalListContainer::Inset() const {
  return ScaledX(static_cast<float>(static_cast<int32_t>(Extra(kListSpacing))));
}

void CHorizontalListContainer::OnWidthChanged() {
  ContentView()->SetWidth(View()->Width() - 2 * InsetX());
  if (!content_->AutoWidth()) content_->SetWidth(ContentView()->Width());
  pane_->View()->SetWidth(ContentView()->Width());
}

void CHorizontalListContainer::OnHeightChanged() {
  ContentView()->SetHeight(View()->Height() - 2 * InsetY());
  if (!content_->AutoHeight()) content_->SetHeight(ContentView()->Height());
  pane_->View()->SetHeight(ContentView()->Height());
}

void CHorizontalListContainer::OnMessage(uint32_t code) {
  toolkit::RefPtr<CHorizontalListContainer> self(this);
  switch (WidgetMessage{code}) {
    case WidgetMessage::NavigateLeft: OnKey(Code(EngineAction::Left)); return;
    case WidgetMessage::NavigateRight: OnKey(Code(EngineAction::Right)); return;
    case WidgetMessage::FocusIn: {
      toolkit::CView& view = *View();
      view.SetLinkedView(FocusTrailView());
      SetFocusTrailView(&view);
      view.SendMessage(code);
      if (View() != nullptr) View()->UpdateHighlight();
      return;
    }
    default: View()->SendMessage(code); return;
  }
}

bool CHorizontalListContainer::InsideContent(const toolkit::CView& view) const {
  for (const toolkit::CView* v = view.Parent(); v != nullptr; v = v->Parent()) {
    if (v == content_) return true;
  }
  return false;
}

void CHorizontalListContainer::Align(toolkit::CView& target, Edge edge) {
  ScrollIntoView(content_, &target, ContentView(), Inset(), ScrollAxis::Horizontal,
                 edge == Edge::Start ? ScrollAlign::Top : ScrollAlign::Bottom);
}

bool CHorizontalListContainer::MoveAlong(bool forward) {
  toolkit::CView& view = *View();
  toolkit::CView* remembered = view.LinkedView();
  toolkit::CView* start = nullptr;
  if (remembered != nullptr) start = forward ? remembered->NextSibling() : remembered->PrevSibling();
  toolkit::CView* found = nullptr;
  if (start != nullptr) found = forward ? view.FindFocusableForward(start) : view.FindFocusableBackward(start);
  bool wrapped = false;
  if (found == nullptr) {
    if (noWrap_) {
      // At the start of a row that does not wrap, the container to the left takes the key.
      if (!forward) view.SendMessage(Code(WidgetMessage::NavigateLeft));
      return false;
    }
    wrapped = true;
    toolkit::CView* restart = forward ? content_->FirstChild() : content_->LastChild();
    if (restart != nullptr) found = forward ? view.FindFocusableForward(restart) : view.FindFocusableBackward(restart);
    if (found == nullptr) return false;
  }
  if (InsideContent(*found)) {
    const toolkit::CView& viewport = *ContentView();
    const bool pastStart = Left(*found) < Left(viewport);
    const bool pastEnd = Right(*found) > Right(viewport);
    // Moving on, the control that comes into view lines up with the edge it came in at; a wrap
    // brings the other end of the row into view.
    if (forward ? (wrapped ? pastStart : pastEnd) : (wrapped ? pastEnd : pastStart)) {
      Align(*found, forward != wrapped ? Edge::End : Edge::Start);
    }
  }
  toolkit::RefPtr<toolkit::CView> focused(found);
  toolkit::CApplication::Instance().BroadcastSetFocus(found);
  if (activateOnFocus_) {
    toolkit::RefPtr<toolkit::CViewController> controller(focused->Controller());
    if (controller) controller->OnKey(Code(EngineAction::Enter));
  }
  return true;
}

bool CHorizontalListContainer::Jump(bool toEnd) {
  toolkit::CView* found = BroadcastMoveFocus(toEnd ? FocusMove::LastEnabled : FocusMove::FirstEnabled);
  if (found == nullptr) return false;
  toolkit::CApplication::Instance().BroadcastSetFocus(found);
  const toolkit::CView& viewport = *ContentView();
  if (toEnd) {
    if (InsideContent(*found) && Right(*found) > Right(viewport)) Align(*found, Edge::End);
  } else if (toolkit::CView* first = content_->FirstChild(); first != nullptr && Left(*first) < Left(viewport)) {
    Align(*first, Edge::Start);
  }
  return true;
}

bool CHorizontalListContainer::OnKey(uint32_t action) {
  toolkit::RefPtr<CHorizontalListContainer> self(this);
  switch (static_cast<EngineAction>(action)) {
    case EngineAction::Left:
    case EngineAction::Up: return MoveAlong(false);
    case EngineAction::Right:
    case EngineAction::Down: return MoveAlong(true);
    case EngineAction::Home: return Jump(false);
    case EngineAction::End: return Jump(true);
    default: return false;
  }
}

}  // namespace vorn::pages
