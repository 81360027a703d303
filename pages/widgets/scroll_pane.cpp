/*
 * Shows a content view through a smaller clipping view and lets the pointer scroll it. Presses and
 * releases go to scroller_, which works on the content within limits derived from the two sizes; a
 * size change on either side recomputes them. The thumb has no state of its own: ThumbPlace
 * derives it from the content's height and Y, and both painting and hit testing use that result.
 */
#include "pages/widgets/scroll_pane.h"

#include "graphics/paint.h"
#include "pages/widgets/widget_messages.h"
#include "toolkit/animation/deferred_update.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/surface/offscreen_surface.h"

namespace vorn::pages {
namespace {

constexpr uint32_t kThumbColour = 0xFFFFFFFF;

// Runs a pane operation when its view or its content reports a change.
class PaneListener final : public toolkit::CDeferredUpdateNode {
 public:
  using Operation = void (*)(CScrollPane&);
  // Operation is a plain function pointer, so the lambdas handed in cannot capture; the pane
  // reaches them as the argument, and only while it is alive.
  PaneListener(CScrollPane& pane, Operation operation) : pane_(&pane), operation_(operation) {}
  void Update() override {
    if (CScrollPane* pane = pane_.get()) operation_(*pane);
  }

 private:
  toolkit::WeakPtr<CScrollPane> pane_;
  Operation operation_;
};

void Listen(toolkit::CView& view, CScrollPane& pane, uint64_t mask, PaneListener::Operation operation) {
  auto* listener = new PaneListener(pane, operation);
  view.AddListener(listener, mask);
  listener->Release();  // the view holds it
}

bool Forwarded(uint32_t code) {
  switch (WidgetMessage{code}) {
    case WidgetMessage::Relayout:
    case WidgetMessage::NavigateLeft:
    case WidgetMessage::NavigateRight:
    case WidgetMessage::NavigateUp:
    case WidgetMessage::NavigateDown:
    case WidgetMessage::BringFocusIntoView:
    case WidgetMessage::NavigateTab:
    case WidgetMessage::PageUp:
    case WidgetMessage::PageDown:
    case WidgetMessage::Home:
    case WidgetMessage::End:
    case WidgetMessage::FocusIn:
    case WidgetMessage::FocusOut: return true;
    default: return false;
  }
}

}  // namespace

CScrollPane::CScrollPane(toolkit::CView* parent, toolkit::DragAxis axis) : scroller_(axis), axis_(axis) {
  auto* view = new toolkit::CView(parent);
  // The controller is attached before the parent is told, so whatever the parent does on hearing
  // of the child already finds the pane behind the view.
  view->SetController(this);
  if (parent != nullptr) parent->NotifyChildAdded(view);
  view->SetClipChildren(true);
  view->SetPointerEnabled(true);
  view->SetHasContent(true);
  Listen(*view, *this, toolkit::view_event::kYChanged, [](CScrollPane& pane) {
    if (toolkit::CView* paneView = pane.View()) toolkit::CWindowManager::Instance().InvalidateView(*paneView);
  });
}

CScrollPane::~CScrollPane() = default;

void CScrollPane::SetContent(toolkit::CView* content) {
  content_ = content;
  scroller_.Mover().SetView(content);
  scroller_.SetFlingView(content);
  // UpdateLimits reads content_, so the pointer has to be stored first; with null content the
  // previous limits stay.
  UpdateLimits();
  if (content != nullptr) {
    Listen(*content, *this, toolkit::view_event::kWidthChanged | toolkit::view_event::kHeightChanged,
           [](CScrollPane& pane) { pane.UpdateLimits(); });
  }
}

void CScrollPane::UpdateLimits() {
  UpdateLimitsX();
  UpdateLimitsY();
}

void CScrollPane::UpdateLimitsX() {
  const toolkit::CView* content = content_.get();
  const toolkit::CView* view = View();
  if (content == nullptr || view == nullptr) return;
  // Content 500 wide in a view 200 wide may move between X -300 and 0. The mover and the fling
  // keep separate limits, so both must get the same values.
  const int32_t low = view->Width() - content->Width();
  scroller_.Mover().Limits().minX = low;
  scroller_.Mover().Limits().maxX = 0;
  scroller_.FlingLimits().minX = low;
  scroller_.FlingLimits().maxX = 0;
}

void CScrollPane::UpdateLimitsY() {
  const toolkit::CView* content = content_.get();
  const toolkit::CView* view = View();
  if (content == nullptr || view == nullptr) return;
  const int32_t low = view->Height() - content->Height();
  scroller_.Mover().Limits().minY = low;
  scroller_.Mover().Limits().maxY = 0;
  scroller_.FlingLimits().minY = low;
  scroller_.FlingLimits().maxY = 0;
}

std::optional<CScrollPane::Thumb> CScrollPane::ThumbPlace() const {
  const toolkit::CView* content = content_.get();
  const toolkit::CView* view = View();
  if (axis_ != toolkit::DragAxis::kVertical || content == nullptr || view == nullptr) return std::nullopt;
  // The heights are widened to 64 bits because they are multiplied below, where 32 bits could
  // overflow.
  const int64_t c = content->Height();
  const int64_t h = view->Height();
  if (c <= h) return std::nullopt;
  // A view 200 high and content 500 high give 200 - 300 * 200 / 500 = 80; content at Y -300 puts
  // the top at 120, so the thumb then ends exactly at 200.
  auto length = int32_t(h - (c - h) * h / c);
  if (length == 0) length = kShortestThumb;
  auto top = int32_t(-(int64_t(content->Y()) * h / c));
  // Content at Y -350 would put that thumb's top at 140, past the view's end; it is pulled back to
  // 120.
  if (length + top > h) top = int32_t(h) - length;
  return Thumb{top, length};
}

bool CScrollPane::OnThumb(int32_t x, int32_t y) const {
  const std::optional<Thumb> thumb = ThumbPlace();
  const toolkit::CView* view = View();
  if (!thumb || view == nullptr) return false;
  const int32_t w = view->Width();
  // The left and top bounds are exclusive, the right and bottom ones inclusive: a thumb at 120
  // with length 80 takes y from 121 to 200.
  return x > w - kThumbInsetLeft && x <= w - kThumbInsetRight && y > thumb->top && y <= thumb->top + thumb->length;
}

void CScrollPane::Paint(toolkit::COffscreenSurface& surface) {
  const std::optional<Thumb> thumb = ThumbPlace();
  const toolkit::CView* view = View();
  if (!thumb || view == nullptr) return;
  gfx::Paint paint;
  paint.color = kThumbColour;
  const int32_t w = view->Width();
  surface.Canvas().DrawRect(
      {float(w - kThumbInsetLeft), float(thumb->top), float(w - kThumbInsetRight), float(thumb->top + thumb->length)},
      paint);
}

void CScrollPane::OnPress(const toolkit::PointerEvent& event) {
  // On the thumb the content moves against the pointer, in proportion to its height.
  scroller_.Mover().SetInverse(OnThumb(event.x, event.y));
  scroller_.ScrollPress();
}

void CScrollPane::OnRelease(const toolkit::PointerEvent& event) {
  scroller_.ScrollRelease();
  CViewController::OnRelease(event);  // the container above still sees the release
}

// The pane's own size enters the limits as well as the content's, and a change on one axis leaves
// the other's limits valid.
void CScrollPane::OnWidthChanged() { UpdateLimitsX(); }
void CScrollPane::OnHeightChanged() { UpdateLimitsY(); }

void CScrollPane::OnMessage(uint32_t code) {
  if (!Forwarded(code)) return;
  // The counted reference keeps the view alive while the message is handled.
  if (toolkit::RefPtr<toolkit::CView> view = View()) view->SendMessage(code);
}

}  // namespace vorn::pages
