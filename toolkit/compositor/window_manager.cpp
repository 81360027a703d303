#include "toolkit/compositor/window_manager.h"

#include <algorithm>
#include <new>

#include "toolkit/compositor/screen_surface.h"
#include "toolkit/view/view.h"

namespace vorn::toolkit {
namespace {

constexpr uint32_t kBytesPerPixel = 4;

}  // namespace

bool CWindowManager::SetRoot(CView* root) {
  root_.reset();
  canvas_.reset();
  backBuffer_ = {};
  dirty_.Clear();
  if (root == nullptr) return true;
  auto buffer = gfx::Bitmap::Create(root->Width(), root->Height());
  if (!buffer.ok()) return false;
  backBuffer_ = std::move(*buffer);
  canvas_.reset(new (std::nothrow_t{}) gfx::Canvas(backBuffer_));
  if (!canvas_) {
    backBuffer_ = {};
    return false;
  }
  root_ = root;
  screenRect_ = root->Bounds();
  return true;
}

void CWindowManager::InvalidateView(CView& view) {
  view.MarkDirty();
  if (renderPending_) return;
  renderPending_ = true;
  if (MainLoop* loop = CurrentMainLoop()) loop->RequestNotify(NotifyKind::kRender);
}

void CWindowManager::InvalidateBounds(const CView& view) { InvalidateArea(view.ScreenExtent()); }

void CWindowManager::InvalidateArea(const gfx::RectF& area) {
  if (!root_) return;
  if (dirty_.Add(area, screenRect_)) RaiseComposite();
}

void CWindowManager::InvalidateScreen() { InvalidateArea(screenRect_); }

void CWindowManager::RaiseComposite() {
  if (compositePending_) return;
  compositePending_ = true;
  if (MainLoop* loop = CurrentMainLoop()) loop->RequestNotify(NotifyKind::kComposite);
}

void CWindowManager::OnEvent(NotifyKind kind, uint32_t /*argument*/) {
  switch (kind) {
    case NotifyKind::kRender: Render(); break;
    case NotifyKind::kComposite: CompositeAndFlush(); break;
    case NotifyKind::kAnimation: break;
  }
}

void CWindowManager::Render() {
  // Cleared first: a view that asks for a repaint while the pass runs raises a new request.
  renderPending_ = false;
  if (RefPtr<CView> root{root_.get()}) root->RenderSubtree();
}

void CWindowManager::CompositeAndFlush() {
  compositePending_ = false;
  RefPtr<CView> root(root_.get());
  if (!root || !canvas_ || dirty_.Count() == 0) {
    dirty_.Clear();
    return;
  }
  if (TreeHasVisibleBackdrop()) dirty_.SetWhole(screenRect_);
  // Each rectangle starts from the empty screen, so that what is drawn into it does not depend
  // on what was there before: a composite equals a full repaint.
  for (const gfx::RectF& rect : dirty_.Rects()) {
    const gfx::IRect pixels = gfx::RoundOut(rect).Intersect(backBuffer_.Bounds());
    for (int32_t y = pixels.y0; y < pixels.y1; ++y) {
      uint32_t* row = backBuffer_.Row(y);
      std::fill(row + pixels.x0, row + pixels.x1, gfx::kBlack);
    }
  }
  root->Composite(*canvas_, dirty_.Rects(), screenRect_, 0, 0);
  CScreenSurface::Instance().FlushRects(dirty_.Rects(), backBuffer_.pixels(), uint32_t(backBuffer_.stride()));
  dirty_.Clear();
}

bool CWindowManager::TreeHasVisibleBackdrop() const {
  // Depth first without recursion, skipping hidden subtrees.
  const CView* root = root_.get();
  const CView* view = root;
  while (view != nullptr) {
    if (view->Visible() && view->BlurBackdrop()) return true;
    if (view->Visible() && view->FirstChild() != nullptr) {
      view = view->FirstChild();
      continue;
    }
    while (view != root && view->NextSibling() == nullptr) view = view->Parent();
    if (view == root) break;
    view = view->NextSibling();
  }
  return false;
}

CWindowManager::Frame CWindowManager::ComposedFrame() const {
  return {backBuffer_.pixels(), uint32_t(backBuffer_.stride()) * kBytesPerPixel, uint32_t(backBuffer_.height())};
}

}  // namespace vorn::toolkit
