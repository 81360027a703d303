/*
 * Lets the top child of a container be dragged, keeping it within limits and swapping it with
 * siblings it passes. Each child added gets a listener that leads to CheckDrag, which settles
 * dragged_ and home_ in CaptureHome before CheckAxis tests X and then Y against that home. A
 * subclass chooses per axis, through MovementOn and EdgeMargin, what a move may do.
 */
#include "pages/widgets/layout/drag_layout.h"

#include <cstdlib>

#include "pages/widgets/widget.h"
#include "toolkit/animation/deferred_update.h"
#include "toolkit/view/view.h"

namespace vorn::pages {
namespace {

int32_t StartOf(const toolkit::CView& view, bool onX) { return onX ? view.X() : view.Y(); }
int32_t Size(const toolkit::CView& view, bool onX) { return onX ? view.Width() : view.Height(); }
void MoveTo(toolkit::CView& view, bool onX, int32_t value) {
  if (onX) {
    view.SetX(value);
  } else {
    view.SetY(value);
  }
}

toolkit::CView* LastVisibleChild(toolkit::CView& container) {
  for (toolkit::CView* child = container.LastChild(); child != nullptr; child = child->PrevSibling()) {
    if (child->Visible()) return child;
  }
  return nullptr;
}

}  // namespace

// Hears a child move or repaint and runs the layout's checks; the layout may die first.
class CDragLayout::ChildListener final : public toolkit::CDeferredUpdateNode {
 public:
  explicit ChildListener(CDragLayout& layout) : layout_(&layout) {}
  void Update() override {
    if (CDragLayout* layout = layout_.get()) layout->CheckDrag();
  }

 private:
  toolkit::WeakPtr<CDragLayout> layout_;
};

void CDragLayout::ChildAdded(toolkit::CView& view, toolkit::CView& child) {
  child.SetPointerEnabled(true);
  // Moving a child must not lay its siblings out again.
  child.SetExcludeFromLayout(true);
  OnChildPrepared(child);
  if (CWidget* widget = CWidget::Of(child)) {
    widget->EnableMove(true);
    widget->MoveBehaviour().SetAxis(toolkit::DragAxis::kBoth);
  }
  CLayoutHelper::ChildAdded(view, child);
  ++childCount_;
  dragged_ = &child;
  container_ = &view;
  auto* listener = new ChildListener(*this);
  child.AddListener(
      listener, toolkit::view_event::kXChanged | toolkit::view_event::kYChanged | toolkit::view_event::kMarkedDirty);
  listener->Release();  // the child keeps it
  // The base call above has already laid the container out, so these coordinates are the child's
  // slot and can serve as its home.
  home_ = {child.X(), child.Y()};
}

// The child keeps taking the pointer: controls handle it themselves.
void CDragLayout::ChildRemoved(toolkit::CView& view, toolkit::CView& child) {
  child.SetExcludeFromLayout(false);
  if (CWidget* widget = CWidget::Of(child)) widget->EnableMove(false);
  CLayoutHelper::ChildRemoved(view, child);
}

// Between an exchange and the next check home_ still names the old slot, so a drop in that time
// has to use swap_.
void CDragLayout::DropDragged() { PlaceDragged(exchanged_ ? swap_ : home_); }

void CDragLayout::PlaceDragged(Point at) {
  if (toolkit::CView* dragged = dragged_.get()) {
    dragged->SetX(at.x);
    dragged->SetY(at.y);
  }
}

void CDragLayout::CheckDrag() {
  CaptureHome();
  CheckAxis(Axis::X);
  CheckAxis(Axis::Y);
}

void CDragLayout::CaptureHome() {
  toolkit::CView* container = container_.get();
  if (container == nullptr) return;
  toolkit::CView* top = LastVisibleChild(*container);
  if (top == nullptr) return;
  // The flag is cleared only once a visible child is found, so the first check that has one
  // captures its home.
  bool recapture = std::exchange(captureHome_, false);
  if (top != dragged_.get()) {
    dragged_ = top;
    recapture = true;
  } else if (exchanged_) {
    // The first check after an exchange takes the place the child now has as its new home, which
    // completes the exchange.
    exchanged_ = false;
    recapture = true;
  }
  if (recapture) home_ = {top->X(), top->Y()};
}

// Limits are taken in the container's own coordinates, so a scrolled container limits as one at
// rest does.
void CDragLayout::CheckAxis(Axis axis) {
  toolkit::CView* container = container_.get();
  toolkit::CView* dragged = dragged_.get();
  if (container == nullptr || dragged == nullptr) return;
  const bool onX = axis == Axis::X;
  const int32_t home = onX ? home_.x : home_.y;
  const int32_t start = StartOf(*dragged, onX);
  const int32_t size = Size(*dragged, onX);
  const Movement movement = MovementOn(axis);
  if (movement == Movement::Held) {
    if (start != home) MoveTo(*dragged, onX, home);
    return;
  }
  const int32_t margin = EdgeMargin(axis);
  if (start < margin) {
    MoveTo(*dragged, onX, margin);
    return;
  }
  const int32_t far = Size(*container, onX) - margin;
  // In a container 200 long with margin 10, a child 40 long may start anywhere from 10 to 150.
  if (far < start + size) {
    MoveTo(*dragged, onX, far - size);
    return;
  }
  if (movement != Movement::Exchanges) return;
  // The child has to be half its own size away from home before neighbours are looked at; forward
  // passes its far edge, backward its near one.
  if (start >= home + size / 2) {
    Exchange(axis, true, start + size);
  } else if (start + size / 2 <= home) {
    Exchange(axis, false, start);
  }
}

// Relies on CheckAxis having found both the container and the dragged child alive; neither is
// tested again here.
bool CDragLayout::Exchange(Axis axis, bool forward, int32_t edge) {
  toolkit::CView* container = container_.get();
  toolkit::CView* dragged = dragged_.get();
  const bool onX = axis == Axis::X;
  const int32_t home = onX ? home_.x : home_.y;
  for (toolkit::CView* n = container->FirstChild(); n != nullptr && n != dragged; n = n->NextSibling()) {
    if (!n->Visible()) continue;
    const int32_t nStart = StartOf(*n, onX);
    const int32_t middle = nStart + Size(*n, onX) / 2;
    const bool beyond = forward ? nStart > home : nStart < home;
    // With home 0, a dragged child 40 long and a neighbour from 50 to 90, the middle is 70: at
    // start 30 the far edge reaches it, so the neighbour moves to 0 and swap_ takes 50.
    const bool reached = forward ? edge >= middle : middle >= edge;
    if (!beyond || !reached) continue;
    swap_ = {n->X(), n->Y()};
    const Point oldHome = home_;
    exchanged_ = true;
    PlaceDragged(swap_);
    n->SetX(oldHome.x);
    n->SetY(oldHome.y);
    return true;
  }
  return false;
}

}  // namespace vorn::pages
