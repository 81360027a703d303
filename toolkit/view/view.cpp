// The view's lifetime and its tree: construction, reference counting, teardown, children and
// their order, listeners, and the calls a view makes into its controller.
#include "toolkit/view/view.h"

#include <utility>

#include "toolkit/compositor/window_manager.h"
#include "toolkit/image/image_cache.h"
#include "toolkit/surface/offscreen_surface.h"
#include "toolkit/view/view_controller.h"

namespace vorn::toolkit {
namespace {

constexpr size_t kListenerGrowth = 100;
// A view being torn down counts this many references, so that the dispatch guards taken by
// handlers that its teardown runs cannot bring it to zero a second time.
constexpr int32_t kDyingReferences = 1 << 30;

}  // namespace

CView::CView(CView* parent) {
  if (parent == nullptr) return;
  backgroundColor_ = 0;
  foregroundColor_ = parent->foregroundColor_;
  parent->AddChild(this);
  Release();  // the parent's reference is the only one now
}

CView::~CView() { Destroy(); }

void CView::Release() {
  if (--refCount_ != 0) return;
  refCount_ = kDyingReferences;
  delete this;
}

void CView::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  refCount_ = kDyingReferences;
  ForgetWeakReferences();
  if (parent_ != nullptr) InvalidateSubtree();
  if (CViewLayout* layout = std::exchange(layout_, nullptr)) layout->Release();
  while (firstChild_ != nullptr) RemoveChild(firstChild_);
  surface_.reset();
  snapshot_.reset();
  if (CView* parent = parent_) {
    // Reached only when the view is deleted while still attached: it is dying already, so it
    // leaves the parent without giving back a reference. The layout hears of it first.
    if (parent->layout_ != nullptr) parent->layout_->ChildRemoved(*parent, *this);
    parent->Unlink(this);
    parent_ = nullptr;
  }
  if (CViewController* controller = std::exchange(controller_, nullptr)) controller->SetView(nullptr);
  for (ListenerEntry& entry : listeners_) {
    if (CViewListener* listener = std::exchange(entry.listener, nullptr)) listener->Release();
  }
  listeners_.clear();
  listenerCount_ = 0;
}

// ---- Tree ---------------------------------------------------------------------------------------

void CView::SetParent(CView* parent) {
  parent_ = parent;
  CView* anchor = parent;
  if (parent != nullptr && parent->ChildAnchor() != nullptr && Anchor() == nullptr && !keepParentAnchor_) {
    anchor = parent->ChildAnchor();
  }
  SetAnchor(anchor);
}

void CView::SetController(CViewController* controller) {
  if (controller == controller_) return;
  RefPtr<CViewController> old(controller_);
  controller_ = controller;
  if (controller != nullptr) controller->SetView(this);
  // The old controller gives up the reference this view held, unless it detached itself.
  if (old && old->View() == this) old->SetView(nullptr);
}

CView* CView::AddChild(CView* child) {
  if (child == nullptr || child == this) return child;
  if (child->parent_ == this) return child;
  RefPtr<CView> hold(child);
  if (child->parent_ != nullptr) child->parent_->RemoveChild(child);
  // `hold` keeps the child alive through the removal, which the analyzer cannot count.
  child->AddRef();  // NOLINT(clang-analyzer-cplusplus.NewDelete)
  LinkLast(child);
  child->SetParent(this);
  child->InvalidateSubtree();
  child->RequestRenderIfDirty();
  return child;
}

void CView::NotifyChildAdded(CView* child) {
  if (layout_ == nullptr || child == nullptr) return;
  RefPtr<CView> hold(this);
  layout_->ChildAdded(*this, *child);
}

void CView::RemoveChild(CView* child) {
  if (child == nullptr || child->parent_ != this) return;
  if (!destroyed_) child->InvalidateSubtree();
  Unlink(child);
  child->SetParent(nullptr);
  // The layout hears of the child while it is still alive; only then is the reference given back.
  if (layout_ != nullptr) layout_->ChildRemoved(*this, *child);
  child->Release();
}

void CView::BringChildToFront(CView* child) {
  if (child == nullptr || child->parent_ != this || child == lastChild_) return;
  Unlink(child);
  LinkLast(child);
  child->InvalidateSubtree();
}

void CView::BringToFront() {
  if (parent_ == nullptr) return;
  RefPtr<CView> hold(this);
  parent_->BringChildToFront(this);
  NotifyListeners(view_event::kBroughtToFront);
}

void CView::SendChildToBack(CView* child) {
  if (child == nullptr || child->parent_ != this || child == firstChild_) return;
  Unlink(child);
  LinkFirst(child);
  child->InvalidateSubtree();
}

void CView::SendToBack() {
  if (parent_ != nullptr) parent_->SendChildToBack(this);
}

void CView::Unlink(CView* child) {
  if (child->prevSibling_ != nullptr) {
    child->prevSibling_->nextSibling_ = child->nextSibling_;
  } else {
    firstChild_ = child->nextSibling_;
  }
  if (child->nextSibling_ != nullptr) {
    child->nextSibling_->prevSibling_ = child->prevSibling_;
  } else {
    lastChild_ = child->prevSibling_;
  }
  child->nextSibling_ = child->prevSibling_ = nullptr;
}

void CView::LinkLast(CView* child) {
  child->prevSibling_ = lastChild_;
  child->nextSibling_ = nullptr;
  if (lastChild_ != nullptr) {
    lastChild_->nextSibling_ = child;
  } else {
    firstChild_ = child;
  }
  lastChild_ = child;
}

void CView::LinkFirst(CView* child) {
  child->nextSibling_ = firstChild_;
  child->prevSibling_ = nullptr;
  if (firstChild_ != nullptr) {
    firstChild_->prevSibling_ = child;
  } else {
    lastChild_ = child;
  }
  firstChild_ = child;
}

CView* CView::FindById(uint32_t id) {
  if (id_ == id) return this;
  for (CView* child = firstChild_; child != nullptr; child = child->nextSibling_) {
    if (CView* found = child->FindById(id)) return found;
  }
  return nullptr;
}

CView* CView::ClipAncestor() const {
  for (CView* view = parent_; view != nullptr; view = view->parent_) {
    if (view->clipChildren_) return view;
  }
  return CWindowManager::Instance().Root();
}

bool CView::InScreenTree() const {
  const CView* top = this;
  while (top->parent_ != nullptr) top = top->parent_;
  return CWindowManager::Exists() && top == CWindowManager::Instance().Root();
}

// ---- Listeners ----------------------------------------------------------------------------------

CViewListener* CView::AddListener(CViewListener* listener, uint64_t mask) {
  if (listener == nullptr) return nullptr;
  size_t slot = 0;
  while (slot < listeners_.size() && listeners_[slot].listener != nullptr) ++slot;
  if (slot == listeners_.size()) listeners_.resize(listeners_.size() + kListenerGrowth);
  listeners_[slot] = {listener, mask};
  ++listenerCount_;
  listener->AddRef();
  return listener;
}

void CView::RemoveListener(CViewListener* listener) {
  for (ListenerEntry& entry : listeners_) {
    if (entry.listener != listener || listener == nullptr) continue;
    entry = {};
    --listenerCount_;
    listener->Release();
    return;
  }
}

void CView::NotifyListeners(uint64_t event) {
  if (listenerCount_ == 0) return;
  RefPtr<CView> hold(this);
  const size_t expected = listenerCount_;
  size_t seen = 0;
  // Listeners may add and remove listeners while they are told: entries are read afresh by index.
  for (size_t i = 0; i < listeners_.size() && seen < expected; ++i) {
    const ListenerEntry entry = listeners_[i];
    if (entry.listener == nullptr) continue;
    ++seen;
    if ((entry.mask & event) == 0) continue;
    entry.listener->AddRef();
    entry.listener->Changed();
    entry.listener->Release();
  }
}

// ---- Controller calls ---------------------------------------------------------------------------

namespace {

// Holds the view and its controller for the length of one call into the controller.
template <class Call>
auto WithController(CView* view, CViewController* controller, Call call) {
  RefPtr<CView> holdView(view);
  RefPtr<CViewController> holdController(controller);
  return call(*controller);
}

}  // namespace

uint64_t CView::QueryControllerA() {
  if (controller_ == nullptr) return 0;
  return WithController(this, controller_, [](CViewController& c) { return c.QueryA(); });
}

uint64_t CView::QueryControllerB() {
  if (controller_ == nullptr) return 0;
  return WithController(this, controller_, [](CViewController& c) { return c.QueryB(); });
}

void CView::NotifyControllerA() {
  if (controller_ != nullptr) WithController(this, controller_, [](CViewController& c) { c.NotifyA(); });
}

void CView::NotifyControllerB() {
  if (controller_ != nullptr) WithController(this, controller_, [](CViewController& c) { c.NotifyB(); });
}

void CView::NotifyFocusGained() {
  if (controller_ != nullptr) WithController(this, controller_, [](CViewController& c) { c.OnFocusGained(); });
}

void CView::NotifyFocusLost() {
  if (controller_ != nullptr) WithController(this, controller_, [](CViewController& c) { c.OnFocusLost(); });
}

void CView::NotifyBroadcast(uint32_t value) {
  if (controller_ != nullptr) WithController(this, controller_, [value](CViewController& c) { c.OnBroadcast(value); });
}

void CView::BroadcastToSubtree(uint32_t value) {
  RefPtr<CView> hold(this);
  NotifyBroadcast(value);
  // A handler may rebuild the subtree: each child is held while it is told, and the walk goes on
  // from it only while it is still a child here.
  for (RefPtr<CView> child(firstChild_); child; child = child->parent_ == this ? child->nextSibling_ : nullptr) {
    child->BroadcastToSubtree(value);
  }
}

void CView::BroadcastToNearestController(uint32_t value) {
  for (CView* view = parent_; view != nullptr; view = view->parent_) {
    if (view->controller_ != nullptr) {
      view->NotifyBroadcast(value);
      return;
    }
  }
}

void CView::SendMessage(uint32_t code) {
  for (CView* view = parent_; view != nullptr; view = view->parent_) {
    if (view->controller_ != nullptr) {
      WithController(view, view->controller_, [code](CViewController& c) { c.OnMessage(code); });
      return;
    }
  }
}

bool CView::KeyEvent(uint32_t action) {
  if (controller_ == nullptr) return false;
  return WithController(this, controller_, [action](CViewController& c) { return c.OnKey(action); });
}

void CView::Timer(uint32_t timerId) {
  if (controller_ != nullptr) WithController(this, controller_, [timerId](CViewController& c) { c.OnTimer(timerId); });
}

void CView::PointerMove(const PointerEvent& event) {
  if (controller_ != nullptr) WithController(this, controller_, [&](CViewController& c) { c.OnPointerMove(event); });
}

void CView::PointerClick(const PointerEvent& event) {
  if (controller_ != nullptr) WithController(this, controller_, [&](CViewController& c) { c.OnClick(event); });
}

void CView::PointerMiddle(const PointerEvent& event) {
  if (controller_ != nullptr) WithController(this, controller_, [&](CViewController& c) { c.OnMiddleButton(event); });
}

void CView::PointerDrag(const PointerEvent& event) {
  if (controller_ != nullptr) WithController(this, controller_, [&](CViewController& c) { c.OnDrag(event); });
}

// Press, release, release-outside, hover and leave go up to the parent while no controller takes
// them; the coordinates stay those of the view that was hit.
void CView::PointerPress(const PointerEvent& event) {
  if (controller_ != nullptr) {
    WithController(this, controller_, [&](CViewController& c) { c.OnPress(event); });
  } else if (RefPtr<CView> parent{parent_}) {
    parent->PointerPress(event);
  }
}

void CView::PointerRelease(const PointerEvent& event) {
  if (controller_ != nullptr) {
    WithController(this, controller_, [&](CViewController& c) { c.OnRelease(event); });
  } else if (RefPtr<CView> parent{parent_}) {
    parent->PointerRelease(event);
  }
}

void CView::PointerReleaseOutside(const PointerEvent& event) {
  if (controller_ != nullptr) {
    WithController(this, controller_, [&](CViewController& c) { c.OnReleaseOutside(event); });
  } else if (RefPtr<CView> parent{parent_}) {
    parent->PointerReleaseOutside(event);
  }
}

void CView::PointerHover(const PointerEvent& event) {
  if (controller_ != nullptr) {
    WithController(this, controller_, [&](CViewController& c) { c.OnHover(event); });
  } else if (RefPtr<CView> parent{parent_}) {
    parent->PointerHover(event);
  }
}

void CView::PointerLeave(const PointerEvent& event) {
  if (controller_ != nullptr) {
    WithController(this, controller_, [&](CViewController& c) { c.OnLeave(event); });
  } else if (RefPtr<CView> parent{parent_}) {
    parent->PointerLeave(event);
  }
}

// ---- Focus search and highlight -----------------------------------------------------------------

namespace {

// Linked views can point back at each other: the searches give up this deep, or after visiting
// this many views (a ring of links would otherwise be walked over and over), instead of looping.
constexpr int kMaxLinkDepth = 64;
constexpr int kFocusSearchBudget = 1 << 16;

}  // namespace

CView* CView::FindFocusableForward(CView* start) {
  int budget = kFocusSearchBudget;
  return FindFocusable(start, true, 0, budget);
}

CView* CView::FindFocusableBackward(CView* start) {
  int budget = kFocusSearchBudget;
  return FindFocusable(start, false, 0, budget);
}

CView* CView::FindFocusable(CView* start, bool forward, int depth, int& budget) {
  if (depth > kMaxLinkDepth) return nullptr;
  for (CView* view = start; view != nullptr; view = forward ? view->nextSibling_ : view->prevSibling_) {
    if (--budget < 0) return nullptr;
    if (!view->visible_) continue;
    if (view->controller_ != nullptr && view->focusable_ && view->tabStop_) return view;
    if (CView* found = FindFocusable(view->LinkedView(), forward, depth + 1, budget)) return found;
    CView* children = forward ? view->firstChild_ : view->lastChild_;
    if (CView* found = FindFocusable(children, forward, depth + 1, budget)) return found;
  }
  return nullptr;
}

void CView::UpdateHighlight() {
  if (!highlightEnabled_) return;
  RefPtr<CView> hold(this);
  if (RefPtr<CView> previous{HighlightedView()}) {
    previous->SetHighlighted(false);
    highlightedView_.reset();
    if (previous->controller_ != nullptr) {
      WithController(previous.get(), previous->controller_, [](CViewController& c) { c.OnHighlightChanged(); });
    }
  }
  CView* last = LinkedView();
  if (last == nullptr) return;
  for (int step = 0; step < kMaxLinkDepth && last->LinkedView() != nullptr; ++step) last = last->LinkedView();
  highlightedView_ = last;
  last->SetHighlighted(true);
  if (last->controller_ != nullptr) {
    WithController(last, last->controller_, [](CViewController& c) { c.OnHighlightChanged(); });
  }
}

// ---- Picture ------------------------------------------------------------------------------------

void CView::SetImage(RefPtr<CPicture> picture) {
  if (picture.get() == image_.get()) return;
  image_ = std::move(picture);
  imageWidth_ = image_ ? image_->Width() : 0;
  imageHeight_ = image_ ? image_->Height() : 0;
  SetRenderDirty();
}

void CView::SetImageById(const efi::Guid& file, uint16_t id) { SetImage(CImageCache::Instance().GetById(file, id)); }

void CView::SetImageFromPixels(Bytes pixels, const std::array<uint8_t, 16>& key) {
  SetImage(CImageCache::Instance().SetFromPixels(pixels, width_, height_, key));
}

void CView::SetImagePath(std::string_view name) { SetImage(CImageCache::Instance().GetByPath(name)); }

}  // namespace vorn::toolkit
