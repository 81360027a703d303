#include "pages/widgets/containers/sliding_panel_container.h"

#include "core/input/action_map.h"
#include "pages/widgets/controls/control_looks.h"
#include "pages/widgets/focus_trail.h"
#include "toolkit/app/application.h"

namespace vorn::pages {
namespace {

using engine::EngineAction;

constexpr uint32_t kColumn = 0;
constexpr uint32_t kRow = 1;

int32_t Design(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace

CSlidingPanelContainer::CSlidingPanelContainer(toolkit::CView* parent)
    : CControlBase(parent), list_(new toolkit::CView(ContentView())), layout_(new CListLayout()) {
  list_->SetLayout(layout_);
  layout_->Release();  // the list keeps it
  list_->SetVisible(false);
  View()->SetVisible(true);
  View()->SetPointerEnabled(true);
  slide_.duration = kSlideMs;
  listener_.owner = this;
  slide_.SetListener(&listener_);
}

void CSlidingPanelContainer::ApplyAttributes(const AttributeList& list) {
  CControlBase::ApplyAttributes(list);
  const uint32_t orientation = Extra(kSlidingOrientation);
  if (orientation == kColumn || orientation == kRow) {
    const bool column = orientation == kColumn;
    const auto scaled = [&](uint32_t value) {
      return column ? ScaledY(float(Design(value))) : ScaledX(float(Design(value)));
    };
    layout_->SetStart(scaled(Extra(kSlidingStart)));
    layout_->SetSpacing(scaled(Extra(kSlidingSpacing)));
    layout_->SetVertical(column);
  }
  if (const auto& file = ImageFile(Look::Normal)) {
    list_->SetStretchImage(true);
    list_->SetImageById(*file, toolkit::CView::kWholeFileId);
  } else if (const PictureRef& picture = Picture(Look::Normal); picture.IsSet()) {
    list_->SetStretchImage(true);
    list_->SetImageById(picture.file, picture.id);
  }
  layout_->Layout(*list_);
}

void CSlidingPanelContainer::OnWidthChanged() {
  CWidget::OnWidthChanged();
  list_->SetWidth(ContentView()->Width());
}

void CSlidingPanelContainer::OnHeightChanged() {
  CWidget::OnHeightChanged();
  list_->SetHeight(ContentView()->Height());
}

// ---- Sliding ------------------------------------------------------------------------------------

void CSlidingPanelContainer::OnHover(const toolkit::PointerEvent& event) {
  const toolkit::CView& view = *View();
  if (sliding_ || open_ || event.x < view.Width() - kCorner || event.y > kCorner) return;
  if (!homeRecorded_) {
    homeX_ = view.X();
    homeY_ = view.Y();
    homeRecorded_ = true;
  }
  Slide(true);
}

void CSlidingPanelContainer::OnLeave(const toolkit::PointerEvent& event) {
  const int32_t pointerX = event.x + (event.hit != nullptr ? event.hit->AbsoluteX() : 0);
  if (sliding_ || !open_ || pointerX >= homeX_) return;
  Slide(false);
}

void CSlidingPanelContainer::Slide(bool in) {
  const int32_t outX = homeX_ + View()->Width();
  startX_ = in ? outX : homeX_;
  endX_ = in ? homeX_ : outX;
  startY_ = endY_ = homeY_;
  opening_ = in;
  sliding_ = true;
  open_ = in;
  slide_.Start();
  AnnounceChildren(in);
}

void CSlidingPanelContainer::AnnounceChildren(bool focusable) {
  toolkit::CApplication& app = toolkit::CApplication::Instance();
  for (toolkit::CView* child = list_->FirstChild(); child != nullptr; child = child->NextSibling()) {
    app.BroadcastAddFocusable(child, focusable);
  }
}

void CSlidingPanelContainer::OnSlideUpdate(double t) {
  toolkit::CView& view = *View();
  view.SetX(int32_t(double(endX_ - startX_) * t + startX_));
  view.SetY(int32_t(double(endY_ - startY_) * t + startY_));
  view.SetVisible(true);
  list_->SetVisible(true);
}

// Slid out, the whole panel is put away at its place: the pointer reaches it again only once the
// page shows it anew (setting its state makes it visible).
void CSlidingPanelContainer::OnSlideEnd() {
  toolkit::CView& view = *View();
  view.SetX(homeX_);
  view.SetY(homeY_);
  sliding_ = false;
  if (opening_) return;
  view.SetVisible(false);
  list_->SetVisible(false);
}

void CSlidingPanelContainer::Listener::OnUpdate(toolkit::CAnimation& animation) {
  if (owner != nullptr) owner->OnSlideUpdate(animation.Value());
}

void CSlidingPanelContainer::Listener::OnEnd(toolkit::CAnimation&) {
  if (owner != nullptr) owner->OnSlideEnd();
}

// ---- Keys and messages --------------------------------------------------------------------------

bool CSlidingPanelContainer::OnKey(uint32_t action) {
  const auto up = static_cast<EngineAction>(action) == EngineAction::Up;
  if (!up && static_cast<EngineAction>(action) != EngineAction::Down) return false;
  toolkit::CView& view = *View();
  toolkit::CView* entry = view.LinkedView();
  toolkit::CView* start = entry == nullptr ? nullptr : up ? entry->PrevSibling() : entry->NextSibling();
  if (start == nullptr) return false;
  toolkit::CView* found = up ? view.FindFocusableBackward(start) : view.FindFocusableForward(start);
  if (found == nullptr) return false;
  toolkit::CApplication::Instance().BroadcastSetFocus(found);
  return true;
}

void CSlidingPanelContainer::OnMessage(uint32_t code) {
  toolkit::RefPtr<CSlidingPanelContainer> self(this);
  toolkit::CView& view = *View();
  switch (WidgetMessage{code}) {
    case WidgetMessage::NavigateUp: OnKey(Code(EngineAction::Up)); return;
    case WidgetMessage::NavigateDown: OnKey(Code(EngineAction::Down)); return;
    case WidgetMessage::FocusIn:
      view.SetLinkedView(FocusTrailView());
      SetFocusTrailView(&view);
      view.SendMessage(code);
      return;
    default: view.SendMessage(code); return;
  }
}

}  // namespace vorn::pages
