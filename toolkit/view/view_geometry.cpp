// The view's geometry and its visual properties: absolute positions through anchors, the
// position and size setters with their relayouts, alignment, automatic size, hit testing, and the
// setters that decide what must be painted or composited again.
#include <algorithm>
#include <optional>
#include <utility>

#include "toolkit/compositor/window_manager.h"
#include "toolkit/surface/offscreen_surface.h"
#include "toolkit/view/view.h"
#include "toolkit/view/view_controller.h"

namespace vorn::toolkit {
namespace {

// A view at this alpha leaves the product in AlphaBelow unchanged, which is why it is the divisor
// there.
constexpr uint32_t kFullAlpha = 255;

}  // namespace

// ---- Absolute positions -------------------------------------------------------------------------

bool CView::RecomputeAbsolute() {
  // A position is the anchor's absolute position plus this view's own x_ and y_: anchor at 100 and
  // x_ of 20 give 120. The anchor must already be up to date. The result tells SetAnchor whether
  // anything moved.
  const CView* anchor = Anchor();
  const int32_t absX = anchor != nullptr ? anchor->absX_ + x_ : x_;
  const int32_t absY = anchor != nullptr ? anchor->absY_ + y_ : y_;
  const bool moved = absX != absX_ || absY != absY_;
  absX_ = absX;
  absY_ = absY;
  return moved;
}

// Works from the top down: a child is recomputed before its own children, because a view anchored
// to it reads its fresh absX_ and absY_.
void CView::PropagateAbsolute() {
  for (CView* child = firstChild_; child != nullptr; child = child->nextSibling_) {
    child->RecomputeAbsolute();
    child->PropagateAbsolute();
    // A view marked dirty while it was off screen is painted once it scrolls in.
    child->RequestRenderIfDirty();
  }
}

void CView::RequestRenderIfDirty() {
  // IsOffScreen is more than a query: for a view that is off screen it drops the cached surfaces
  // of the whole subtree. It is asked last, so only for dirty, visible views.
  if (renderDirty_ && visible_ && !IsOffScreen()) CWindowManager::Instance().InvalidateView(*this);
}

void CView::SetAnchor(CView* anchor) {
  if (Anchor() == anchor) return;
  // The area must be invalidated while the old position still stands; after the move it could no
  // longer be computed.
  InvalidateSubtree();
  anchor_ = anchor;
  // With the same absolute position under the new anchor, the subtree needs no second
  // invalidation. x_ and y_ are untouched, so no listener is told either.
  if (!RecomputeAbsolute()) return;
  PropagateAbsolute();
  InvalidateSubtree();
  RequestRenderIfDirty();
}

// ---- Position and size --------------------------------------------------------------------------

void CView::SetX(int32_t x) { SetPosition(Axis::kHorizontal, x); }
void CView::SetY(int32_t y) { SetPosition(Axis::kVertical, y); }

void CView::SetPosition(Axis axis, int32_t value) {
  int32_t& field = axis == Axis::kHorizontal ? x_ : y_;
  // Besides saving work, this ends the recursion when the parent's layout, run from the last line,
  // sets the value the view already has.
  if (value == field) return;
  // Listeners, the controller and the parent's layout run below and may drop the last other
  // reference to this view.
  RefPtr<CView> hold(this);
  InvalidateSubtree();
  field = value;
  RecomputeAbsolute();
  PropagateAbsolute();
  InvalidateSubtree();
  RequestRenderIfDirty();
  if (axis == Axis::kHorizontal) {
    NotifyListeners(view_event::kXChanged);
    // The controller is read only after the listeners have run, so one they replaced is not
    // called, and the local reference keeps it alive during the call.
    if (RefPtr<CViewController> c{controller_}) c->OnXChanged();
  } else {
    NotifyListeners(view_event::kYChanged);
    if (RefPtr<CViewController> c{controller_}) c->OnYChanged();
  }
  // A view excluded from layout still lets its parent adjust its automatic size, but does not make
  // it run its layout.
  if (RefPtr<CView> parent{parent_}) parent->RequestRelayout(!excludeFromLayout_);
}

void CView::SetWidth(int32_t width) { SetSize(Axis::kHorizontal, width); }
void CView::SetHeight(int32_t height) { SetSize(Axis::kVertical, height); }

void CView::SetSize(Axis axis, int32_t value) {
  int32_t& field = axis == Axis::kHorizontal ? width_ : height_;
  if (value == field) return;
  RefPtr<CView> hold(this);
  InvalidateSubtree();
  field = value;
  // The children are arranged for the new size first, then the parent hears of it. Outside a batch
  // the parent can be laid out here and again through RequestRelayout below; an open batch folds
  // both into one run.
  RelayoutNow();
  if (RefPtr<CView> parent{parent_}) parent->ChildLayoutChanged();
  surface_.reset();  // it has the old size
  // Centre and end alignment depend on the view's own size and on its parent's, so the view and
  // its descendants are all placed again.
  RealignSubtree();
  Repaint();
  InvalidateSubtree();
  if (axis == Axis::kHorizontal) {
    NotifyListeners(view_event::kWidthChanged);
    if (RefPtr<CViewController> c{controller_}) c->OnWidthChanged();
  } else {
    NotifyListeners(view_event::kHeightChanged);
    if (RefPtr<CViewController> c{controller_}) c->OnHeightChanged();
  }
  if (RefPtr<CView> parent{parent_}) parent->RequestRelayout(!excludeFromLayout_);
  if (keepInsideClip_) KeepInsideClipAncestor();
}

// Computes x_ and y_ from the alignment and applies them through the setters, so a move is
// invalidated and announced as usual. In a parent 200 wide, a view 50 wide with margin 10 lands at
// 10 for start, 75 for centre (the margin is ignored) and 140 for end. kNone, or a missing parent
// for centre and end, leaves the coordinate alone.
void CView::Realign() {
  const CView* parent = parent_;
  auto place = [parent](Align align, int32_t margin, int32_t size,
                        int32_t CView::*parentSize) -> std::optional<int32_t> {
    switch (align) {
      case Align::kStart: return margin;
      case Align::kCenter:
        if (parent == nullptr) return std::nullopt;
        return (parent->*parentSize - size) / 2;
      case Align::kEnd:
        if (parent == nullptr) return std::nullopt;
        return parent->*parentSize - margin - size;
      case Align::kNone: break;
    }
    return std::nullopt;
  };
  if (auto x = place(hAlign_, hMargin_, width_, &CView::width_)) SetX(*x);
  if (auto y = place(vAlign_, vMargin_, height_, &CView::height_)) SetY(*y);
}

void CView::RealignSubtree() {
  Realign();
  // Moving a child runs listeners that may change the tree. The reference keeps the child
  // readable, and the walk stops once it is no longer a child of this view.
  for (RefPtr<CView> child(firstChild_); child; child = child->parent_ == this ? child->nextSibling_ : nullptr) {
    child->RealignSubtree();
  }
}

// Fits the view to the furthest right and bottom edges of its visible children. Children at x 0
// with width 80 and at x 60 with width 50 give 110; pads of 5 and 5 make the width 120. The height
// gets no pads. Both edges start at 0, so without visible children they stay 0.
void CView::AutoSizeToChildren() {
  if (!autoSize_ && !autoWidth_ && !autoHeight_) return;
  int32_t right = 0;
  int32_t bottom = 0;
  for (const CView* child = firstChild_; child != nullptr; child = child->nextSibling_) {
    if (!child->visible_) continue;
    right = std::max(right, child->x_ + child->width_);
    bottom = std::max(bottom, child->y_ + child->height_);
  }
  RefPtr<CView> hold(this);
  if (right != width_ && (autoSize_ || autoWidth_)) SetWidth(right + autoSizePadA_ + autoSizePadB_);
  if (bottom != height_ && (autoSize_ || autoHeight_)) SetHeight(bottom);
}

// ---- Layout -------------------------------------------------------------------------------------

void CView::RequestRelayout(bool notify) {
  // With notify set, an open batch takes over the whole job. Without it, the automatic size is
  // applied at once even inside a batch.
  if (notify && LayoutBatch::Defer(*this)) return;
  AutoSizeToChildren();
  if (notify) ChildLayoutChanged();
}

void CView::ChildLayoutChanged() {
  if (LayoutBatch::Defer(*this)) return;
  RefPtr<CView> hold(this);
  if (layout_ != nullptr) layout_->Relayout(*this);
  NotifyListeners(view_event::kChildLayoutChanged);
}

// Runs the layout alone, without automatic size or listeners. Once deferred, though, the view goes
// through RunDeferredLayout, which does those too.
void CView::RelayoutNow() {
  if (layout_ == nullptr || LayoutBatch::Defer(*this)) return;
  RefPtr<CView> hold(this);
  layout_->Relayout(*this);
}

CViewLayout* CView::SetLayout(CViewLayout* layout) {
  // Null and the current layout are both ignored, so the call with null serves to read the layout.
  if (layout != nullptr && layout != layout_) {
    layout->AddRef();
    // The new layout is in place before the old one is released, so code run by Release never sees
    // a dead layout here.
    if (CViewLayout* old = std::exchange(layout_, layout)) old->Release();
    RelayoutNow();
  }
  return layout_;
}

void CView::RunDeferredLayout() {
  RefPtr<CView> hold(this);
  // Still marked as waiting: what the layout's own moves ask of this view is already being done.
  AutoSizeToChildren();
  if (layout_ != nullptr) layout_->Relayout(*this);
  NotifyListeners(view_event::kChildLayoutChanged);
  // While the flag was set, Defer accepted requests for this view without queueing them. From here
  // on, a size change in the last step puts the view at the end of pending_ again.
  layoutDeferred_ = false;
  // Children the layout moved may ask for another size; that lays the view out once more.
  AutoSizeToChildren();
}

LayoutBatch::LayoutBatch() { ++depth_; }

LayoutBatch::~LayoutBatch() {
  if (--depth_ == 0) Finish();
}

// True means the caller must skip its own layout, also when the view was already waiting. The flag
// keeps a view from being queued twice.
bool LayoutBatch::Defer(CView& view) {
  if (depth_ == 0) return false;
  if (!view.layoutDeferred_) {
    view.layoutDeferred_ = true;
    pending_.emplace_back(&view);
  }
  return true;
}

void LayoutBatch::Finish() {
  // The batch stays open meanwhile: layouts run now may ask for more, which join the end of the
  // list and run in this loop too.
  ++depth_;
  // The index and the size read anew each time matter: a layout may append to pending_ and move
  // its storage. A nested batch opened by a layout closes at depth 1, so Finish is not entered
  // again.
  for (size_t i = 0; i < pending_.size(); ++i) {
    RefPtr<CView> view(pending_[i].get());
    if (view) view->RunDeferredLayout();
  }
  pending_.clear();
  --depth_;
}

// ---- Geometry queries ---------------------------------------------------------------------------

uint32_t CView::EffectiveAlpha() const { return AlphaBelow(nullptr); }

// Multiplies the alphas upwards, leaving out stop itself: a snapshot is built without its owner's
// alpha, which is applied when the snapshot is drawn. Each step rounds down, so 128 under 128
// gives 64.
uint32_t CView::AlphaBelow(const CView* stop) const {
  uint32_t alpha = alpha_;
  for (const CView* view = parent_; view != nullptr && view != stop; view = view->parent_) {
    alpha = alpha * view->alpha_ / kFullAlpha;
  }
  return alpha;
}

gfx::RectF CView::Bounds() const {
  return {float(absX_), float(absY_), float(absX_) + float(width_), float(absY_) + float(height_)};
}

bool CView::ContainsPoint(int32_t x, int32_t y) const {
  // The far edges are exclusive: a view at 10 with width 5 covers 10 to 14, and an empty view
  // contains no point. Rotation is not considered.
  return x >= absX_ && x < absX_ + width_ && y >= absY_ && y < absY_ + height_;
}

bool CView::IsOnScreen() const {
  const CView* root = CWindowManager::Instance().Root();
  if (root == nullptr) return false;
  const gfx::RectF a = Bounds();
  const gfx::RectF b = root->Bounds();
  // Rectangles that merely touch do not overlap. Unlike IsOffScreen, this ignores visible_ and
  // releases nothing.
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

void CView::KeepInsideClipAncestor() {
  const CView* ancestor = ClipAncestor();
  if (ancestor == nullptr) return;
  const gfx::RectF view = Bounds();
  const gfx::RectF clip = ancestor->Bounds();
  const bool inside = view.x0 >= clip.x0 && view.x1 <= clip.x1 && view.y0 >= clip.y0 && view.y1 <= clip.y1;
  if (!view.IsEmpty() && !clip.IsEmpty() && inside) return;
  // The start edge is tested first, so a view longer than the clip is moved only when it starts
  // before it. A view from 180 to 230 in a clip from 0 to 200 shifts by -30.
  auto shift = [](float start, float end, float clipStart, float clipEnd) {
    if (start < clipStart) return int32_t(clipStart - start);
    if (end > clipEnd) return int32_t(clipEnd - end);
    return int32_t{0};
  };
  RefPtr<CView> hold(this);
  SetX(x_ + shift(view.x0, view.x1, clip.x0, clip.x1));
  SetY(y_ + shift(view.y0, view.y1, clip.y0, clip.y1));
}

CView* CView::HitTest(int32_t x, int32_t y, bool pointerViewsOnly) {
  if (!visible_) return nullptr;
  if (!clipChildren_ || ContainsPoint(x, y)) {
    // Siblings are composited from first to last, so the last one lies on top and is asked first.
    // Without clipping, children are asked even for points outside this view.
    for (CView* child = lastChild_; child != nullptr; child = child->prevSibling_) {
      CView* hit = child->HitTest(x, y, pointerViewsOnly);
      // A hit that takes no pointer is passed over in favour of the siblings below. The filter
      // applies to children only; the view itself is returned below without a look at its
      // pointerEnabled_.
      if (hit != nullptr && (!pointerViewsOnly || hit->pointerEnabled_)) return hit;
    }
  }
  return ContainsPoint(x, y) ? this : nullptr;
}

// ---- Invalidation -------------------------------------------------------------------------------

void CView::InvalidateBounds() {
  if (InScreenTree()) CWindowManager::Instance().InvalidateBounds(*this);
}

// Covers the view, its shadow and its visible descendants as they stand now. A setter that changes
// this extent must therefore call it both before and after the change.
void CView::InvalidateSubtree() {
  if (!InScreenTree()) return;
  MarkSnapshotsStale();
  CWindowManager::Instance().InvalidateArea(SubtreeExtent());
}

void CView::SetRenderDirty() {
  renderDirty_ = true;
  CWindowManager::Instance().InvalidateView(*this);
}

void CView::Repaint() { CWindowManager::Instance().InvalidateView(*this); }

// Only sets the flag, without asking the window manager for a repaint; SetRenderDirty does both.
void CView::MarkDirty() {
  NotifyListeners(view_event::kMarkedDirty);
  renderDirty_ = true;
}

void CView::MarkSnapshotsStale() {
  // The snapshot of any caching ancestor contains this view's pixels, hence the walk up to the
  // root.
  for (CView* view = this; view != nullptr; view = view->parent_) {
    if (view->cacheSubtree_) view->InvalidateSnapshot();
  }
}

// ---- Visual properties --------------------------------------------------------------------------

void CView::SetRotation(int32_t degrees) {
  if (degrees == rotation_) return;
  InvalidateSubtree();
  rotation_ = degrees;
  InvalidateSubtree();
}

void CView::SetPivotX(int32_t x) {
  if (x == pivotX_) return;
  InvalidateSubtree();
  pivotX_ = x;
  InvalidateSubtree();
}

void CView::SetPivotY(int32_t y) {
  if (y == pivotY_) return;
  InvalidateSubtree();
  pivotY_ = y;
  InvalidateSubtree();
}

void CView::SetAlpha(uint8_t alpha) {
  if (alpha == alpha_) return;
  alpha_ = alpha;
  // Alpha is applied when cached surfaces are drawn and does not alter the extent, so one
  // invalidation is enough and nothing is repainted.
  InvalidateSubtree();
}

void CView::SetBackgroundColor(uint32_t argb) {
  if (argb == backgroundColor_) return;
  backgroundColor_ = argb;
  // The render pass skips views without content, so a colour would not show if this stayed false.
  hasContent_ = true;
  Repaint();
}

void CView::SetForegroundColor(uint32_t argb) {
  if (argb == foregroundColor_) return;
  foregroundColor_ = argb;
  hasContent_ = true;
  Repaint();
}

void CView::SetCacheSubtree(bool on) {
  if (on == cacheSubtree_) return;
  cacheSubtree_ = on;
  // The next composite pass finds the snapshot invalid and builds it then, if caching is on.
  snapshotValid_ = false;
  if (!on) snapshot_.reset();
  InvalidateSubtree();
}

void CView::SetClipChildren(bool on) {
  if (on == clipChildren_) return;
  InvalidateSubtree();
  clipChildren_ = on;
  InvalidateSubtree();
}

void CView::SetPainterHint(bool CView::*field, bool on) {
  if (this->*field == on) return;
  this->*field = on;
  if (on) hasContent_ = true;
  Repaint();
}

void CView::SetDrawShadow(bool on) { SetPainterHint(&CView::drawShadow_, on); }
void CView::SetDrawBackground(bool on) { SetPainterHint(&CView::drawBackground_, on); }
void CView::SetDrawBorder(bool on) { SetPainterHint(&CView::drawBorder_, on); }

void CView::SetHAlign(Align align) {
  if (align == hAlign_) return;
  hAlign_ = align;
  RealignSubtree();
  Repaint();
}

void CView::SetVAlign(Align align) {
  if (align == vAlign_) return;
  vAlign_ = align;
  RealignSubtree();
  Repaint();
}

void CView::SetVisible(bool on) {
  if (on == visible_) return;
  RefPtr<CView> hold(this);
  // Hidden, the view and its subtree leave their area to what lies beneath: it is composited again.
  InvalidateSubtree();
  // A hidden view has an empty extent, so of the two invalidations only the one made while it is
  // visible covers an area.
  visible_ = on;
  InvalidateSubtree();
  Repaint();
  RelayoutNow();
  if (RefPtr<CView> parent{parent_}) parent->ChildLayoutChanged();
}

void CView::SetShadow(bool on) {
  if (on == shadow_) return;
  InvalidateSubtree();
  shadow_ = on;
  InvalidateSubtree();
}

void CView::SetShadowSize(int32_t pixels) {
  if (pixels == shadowSize_) return;
  InvalidateSubtree();
  shadowSize_ = pixels;
  InvalidateSubtree();
}

void CView::SetUserFloat(float value) {
  if (value == userFloat_) return;
  userFloat_ = value;
  Repaint();
}

void CView::SetStretchImage(bool on) {
  if (on == stretchImage_) return;
  stretchImage_ = on;
  if (on) hasContent_ = true;
  SetRenderDirty();
}

void CView::SetScale(float scale) {
  if (scale == scale_) return;
  scale_ = scale;
  // The scale applies to the canvas while the surface is painted; the view's size and layout stay
  // as they are.
  Repaint();
}

}  // namespace vorn::toolkit
