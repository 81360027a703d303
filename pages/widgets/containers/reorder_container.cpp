#include "pages/widgets/containers/reorder_container.h"

#include <algorithm>

#include "core/input/action_map.h"
#include "pages/widgets/controls/control_looks.h"
#include "pages/widgets/focus_trail.h"
#include "pages/widgets/widget_messages.h"
#include "toolkit/animation/deferred_update.h"
#include "toolkit/app/application.h"

namespace vorn::pages {
namespace {

using engine::EngineAction;

constexpr uint32_t kRowOrientation = 1;

int32_t StartOn(const toolkit::CView& view, bool row) { return row ? view.AbsoluteX() : view.AbsoluteY(); }
int32_t EndOn(const toolkit::CView& view, bool row) {
  return row ? view.AbsoluteX() + view.Width() : view.AbsoluteY() + view.Height();
}
int32_t Scaled(uint32_t design, bool row) {
  return row ? ScaledX(float(int32_t(design))) : ScaledY(float(int32_t(design)));
}

}  // namespace

// Runs the container's sizing along the stack when the list moves or repaints.
class CReorderContainer::ListListener final : public toolkit::CDeferredUpdateNode {
 public:
  explicit ListListener(CReorderContainer& owner) : owner_(&owner) {}
  void Update() override {
    toolkit::RefPtr<CReorderContainer> owner(owner_.get());
    if (owner && owner->View() != nullptr) owner->OnListChanged();
  }

 private:
  toolkit::WeakPtr<CReorderContainer> owner_;
};

CReorderContainer::CReorderContainer(toolkit::CView* parent)
    : CControlBase(parent),
      pane_(new CScrollPane(ContentView(), toolkit::DragAxis::kBoth)),
      list_(new toolkit::CView(pane_->View())),
      layout_(new CReorderLayout()) {
  pane_->Release();  // its view keeps it
  pane_->SetContent(list_);
  list_->SetLayout(layout_);
  layout_->Release();  // the list keeps it
}

void CReorderContainer::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  row_ = Extra(kReorderRow) == kRowOrientation;
  layout_->SetVertical(!row_);
  layout_->SetStart(Scaled(Extra(kReorderStart), row_));
  layout_->SetSpacing(ScrollMargin());
  toolkit::CView& view = *View();
  const auto cross = int32_t(Extra(kReorderCrossExtra));
  for (toolkit::CView* part : {ContentView(), pane_->View(), list_}) {
    if (row_) {
      part->SetWidth(view.Width());
      part->SetHeight(view.Height() + cross);
    } else {
      part->SetHeight(view.Height());
      part->SetWidth(view.Width() + cross);
    }
  }
  if (!listening_) {
    listening_ = true;
    auto* listener = new ListListener(*this);
    list_->AddListener(listener, toolkit::view_event::kYChanged | toolkit::view_event::kMarkedDirty);
    listener->Release();  // the list keeps it
  }
  OnListChanged();
  layout_->Layout(*list_);
}

int32_t CReorderContainer::ScrollMargin() const { return Scaled(Extra(kReorderSpacing), row_); }

void CReorderContainer::OnListChanged() {
  if (row_) {
    OnWidthChanged();
  } else {
    OnHeightChanged();
  }
}

// Along the stack the list takes the layout's extent; the pane shows as much as the control has.
void CReorderContainer::OnWidthChanged() {
  ContentView()->SetWidth(View()->Width() - 2 * InsetX());
  if (!row_) return;
  const int32_t extent = layout_->HorizontalExtent();
  if (extent == lastHorizontalExtent_) return;
  lastHorizontalExtent_ = extent;
  if (extent == -1) ContentView()->SetWidth(0);
  list_->SetWidth(std::max(extent, 0));
  pane_->View()->SetWidth(ContentView()->Width());
}

void CReorderContainer::OnHeightChanged() {
  ContentView()->SetHeight(View()->Height() - 2 * InsetY());
  if (row_) return;
  const int32_t extent = layout_->VerticalExtent();
  if (extent == lastVerticalExtent_) return;
  lastVerticalExtent_ = extent;
  if (extent == -1) ContentView()->SetHeight(0);
  list_->SetHeight(std::max(extent, 0));
  pane_->View()->SetHeight(ContentView()->Height());
}

void CReorderContainer::SetChildTags(std::span<const uint16_t> tags) {
  size_t index = 0;
  for (toolkit::CView* child = list_->FirstChild(); child != nullptr && index < tags.size();
       child = child->NextSibling()) {
    child->SetId(tags[index++]);
  }
}

void CReorderContainer::ResetLayout() {
  layout_->Layout(*list_);
  list_->SetX(0);
  list_->SetY(0);
}

// ---- The drop -----------------------------------------------------------------------------------

std::vector<toolkit::CView*> CReorderContainer::PlaceOrder() const {
  std::vector<toolkit::CView*> order;
  std::vector<uint16_t> taken;
  for (;;) {
    toolkit::CView* next = nullptr;
    for (toolkit::CView* child = list_->FirstChild(); child != nullptr; child = child->NextSibling()) {
      const auto tag = static_cast<uint16_t>(child->Id());
      if (std::find(taken.begin(), taken.end(), tag) != taken.end()) continue;
      const int32_t place = row_ ? child->X() : child->Y();
      if (next == nullptr || place < (row_ ? next->X() : next->Y())) next = child;
    }
    if (next == nullptr) return order;
    taken.push_back(static_cast<uint16_t>(next->Id()));
    order.push_back(next);
  }
}

std::vector<uint16_t> CReorderContainer::TagOrder() const {
  std::vector<uint16_t> tags;
  for (const toolkit::CView* child : PlaceOrder()) tags.push_back(static_cast<uint16_t>(child->Id()));
  return tags;
}

// Children left out of the order (a tag seen before) stay linked, after the ordered ones.
void CReorderContainer::Relink(const std::vector<toolkit::CView*>& order) {
  std::vector<toolkit::CView*> links = order;
  for (toolkit::CView* child = list_->FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (std::find(order.begin(), order.end(), child) == order.end()) links.push_back(child);
  }
  if (links.empty()) return;
  for (size_t i = 0; i < links.size(); ++i) {
    links[i]->SetPrevSibling(i > 0 ? links[i - 1] : nullptr);
    links[i]->SetNextSibling(i + 1 < links.size() ? links[i + 1] : nullptr);
  }
  list_->SetFirstChild(links.front());
  list_->SetLastChild(links.back());
}

void CReorderContainer::OnRelease(const toolkit::PointerEvent& /*event*/) {
  if (list_->FirstChild() == nullptr) return;
  toolkit::RefPtr<CReorderContainer> self(this);
  layout_->DropDragged();
  Relink(PlaceOrder());
  const std::vector<toolkit::CView*> order = PlaceOrder();
  BroadcastReorderFocusables(order);
  if (!CanReport()) return;
  std::vector<uint16_t> tags;
  tags.reserve(order.size());
  for (const toolkit::CView* child : order) tags.push_back(static_cast<uint16_t>(child->Id()));
  PageEvent event = PageEvent::Of(EventCode::Activate);
  event.order = tags;
  ReportKey(event);  // whether or not the container itself takes the focus
}

// ---- Keys ---------------------------------------------------------------------------------------

bool CReorderContainer::InsideList(const toolkit::CView& view) const {
  for (const toolkit::CView* v = view.Parent(); v != nullptr; v = v->Parent()) {
    if (v == list_) return true;
  }
  return false;
}

bool CReorderContainer::MoveAlong(bool forward) {
  toolkit::CView& view = *View();
  toolkit::CView* entry = view.LinkedView();
  toolkit::CView* start = entry == nullptr ? nullptr : forward ? entry->NextSibling() : entry->PrevSibling();
  toolkit::CView* found = nullptr;
  if (start != nullptr) found = forward ? view.FindFocusableForward(start) : view.FindFocusableBackward(start);
  if (found == nullptr) {
    view.SendMessage(Code(forward ? WidgetMessage::NavigateDown : WidgetMessage::NavigateUp));
    return true;
  }
  if (InsideList(*found)) {
    const toolkit::CView& viewport = *ContentView();
    const ScrollAxis axis = row_ ? ScrollAxis::Horizontal : ScrollAxis::Vertical;
    if (!forward && StartOn(*found, row_) < StartOn(viewport, row_)) {
      ScrollIntoView(list_, found, ContentView(), ScrollMargin(), axis, ScrollAlign::Top);
    } else if (forward && EndOn(*found, row_) > EndOn(viewport, row_)) {
      ScrollIntoView(list_, found, ContentView(), ScrollMargin(), axis, ScrollAlign::Bottom);
    }
  }
  toolkit::CApplication::Instance().BroadcastSetFocus(found);
  return true;
}

bool CReorderContainer::Jump(bool toEnd) {
  toolkit::CView* found = BroadcastMoveFocus(toEnd ? FocusMove::LastEnabled : FocusMove::FirstEnabled);
  const ScrollAxis axis = row_ ? ScrollAxis::Horizontal : ScrollAxis::Vertical;
  const toolkit::CView& viewport = *ContentView();
  if (toEnd) {
    if (found == nullptr) return false;
    toolkit::CApplication::Instance().BroadcastSetFocus(found);
    if (InsideList(*found) && EndOn(*found, row_) > EndOn(viewport, row_)) {
      ScrollIntoView(list_, found, ContentView(), ScrollMargin(), axis, ScrollAlign::Bottom);
    }
    return true;
  }
  if (found != nullptr) toolkit::CApplication::Instance().BroadcastSetFocus(found);
  if (toolkit::CView* first = list_->FirstChild();
      first != nullptr && StartOn(*first, row_) < StartOn(viewport, row_)) {
    ScrollIntoView(list_, first, ContentView(), ScrollMargin(), axis, ScrollAlign::Top);
  }
  return true;
}

bool CReorderContainer::OnKey(uint32_t action) {
  toolkit::RefPtr<CReorderContainer> self(this);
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

void CReorderContainer::OnMessage(uint32_t code) {
  toolkit::RefPtr<CReorderContainer> self(this);
  toolkit::CView& view = *View();
  const auto along = [&](EngineAction action) { OnKey(Code(action)); };
  switch (WidgetMessage{code}) {
    case WidgetMessage::NavigateLeft:
      if (!row_) break;
      return along(EngineAction::Left);
    case WidgetMessage::NavigateRight:
      if (!row_) break;
      return along(EngineAction::Right);
    case WidgetMessage::NavigateUp:
      if (row_) break;
      return along(EngineAction::Up);
    case WidgetMessage::NavigateDown:
      if (row_) break;
      return along(EngineAction::Down);
    case WidgetMessage::PageUp:
    case WidgetMessage::PageDown:
      if (row_) break;
      return;  // a column has no pages
    case WidgetMessage::Home:
      if (row_) break;
      return along(EngineAction::Home);
    case WidgetMessage::End:
      if (row_) break;
      return along(EngineAction::End);
    case WidgetMessage::FocusIn:
      view.SetLinkedView(FocusTrailView());
      SetFocusTrailView(&view);
      view.SendMessage(code);
      if (View() != nullptr) View()->UpdateHighlight();
      return;
    case WidgetMessage::FocusOut: return;
    default: break;
  }
  view.SendMessage(code);
}

}  // namespace vorn::pages
