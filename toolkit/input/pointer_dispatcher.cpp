#include "toolkit/input/pointer_dispatcher.h"

#include <cstdlib>

#include "toolkit/app/application.h"
#include "toolkit/base/ref_ptr.h"
#include "toolkit/view/view.h"

namespace vorn::toolkit {
namespace {

// An event at the screen position (x, y), for the view it goes to; relative to no view when the
// view is null.
PointerEvent EventFor(const CView* view, int32_t x, int32_t y, CView* hit) {
  const int32_t originX = view != nullptr ? view->AbsoluteX() : 0;
  const int32_t originY = view != nullptr ? view->AbsoluteY() : 0;
  return PointerEvent{.x = x - originX, .y = y - originY, .buttons = 0, .hit = hit};
}

}  // namespace

CPointerDispatcher::CPointerDispatcher()
    : handlerSlot_(CApplication::Instance().AddPointerHandler(*this)),
      focusManager_(std::make_unique<CFocusManager>()) {}

CPointerDispatcher::~CPointerDispatcher() {
  ForgetWeakReferences();
  if (CApplication::Exists()) CApplication::Instance().RemovePointerHandler(handlerSlot_, *this);
}

void CPointerDispatcher::PushRoot(CView* root) {
  rootStack_.push_back(root_);
  root_ = root;
}

CView* CPointerDispatcher::HitTest(int32_t x, int32_t y) const {
  CView* root = root_.get();
  return root != nullptr ? root->HitTest(x, y, true) : nullptr;
}

// With no press position (a move came between), nothing is a click, not even near the corner.
bool CPointerDispatcher::WithinClick(int32_t x, int32_t y) const {
  if (press_.x == PressPoint{}.x && press_.y == PressPoint{}.y) return false;
  return std::abs(x - press_.x) <= kClickDistance && std::abs(y - press_.y) <= kClickDistance;
}

void CPointerDispatcher::OnPointerMove(int32_t x, int32_t y, uint32_t) {
  if (!root_) return;
  RefPtr<CView> hit = HitTest(x, y);
  if (RefPtr<CView> hovered = hovered_.get(); hovered && hovered.get() != hit.get()) {
    hovered_.reset();
    hovered->PointerLeave(EventFor(hovered.get(), x, y, hit.get()));
  }
  if (RefPtr<CView> pressed = pressed_.get()) {
    pressed->PointerDrag(EventFor(pressed.get(), x, y, hit.get()));
  } else if (hit) {
    hovered_ = hit.get();
    hit->PointerHover(EventFor(hit.get(), x, y, hit.get()));
  }
  // A move between press and release means the release is no click.
  press_ = {};
}

void CPointerDispatcher::OnLeftPress(int32_t x, int32_t y, uint32_t) {
  if (!root_) return;
  RefPtr<CView> hit = HitTest(x, y);
  if (!hit) return;
  pressed_ = hit.get();
  press_ = {x, y};
  hit->PointerPress(EventFor(hit.get(), x, y, hit.get()));
}

void CPointerDispatcher::OnLeftRelease(int32_t x, int32_t y, uint32_t) {
  if (!root_) return;
  RefPtr<CView> hit = HitTest(x, y);
  if (RefPtr<CView> pressed = pressed_.get()) {
    RefPtr<CView> focused = focusManager_->FocusedView();
    pressed_.reset();
    const bool focusElsewhere = focused && focused.get() != pressed.get();
    if (focusElsewhere) focused->PointerReleaseOutside(EventFor(hit.get(), x, y, hit.get()));
    pressed->PointerRelease(EventFor(pressed.get(), x, y, hit.get()));
    if (WithinClick(x, y)) {
      if (focusElsewhere) focusManager_->FocusView(pressed.get());
      pressed->PointerClick(EventFor(pressed.get(), x, y, hit.get()));
    }
  }
  press_ = {};
}

// The views take no right-button events; the view under the pointer still becomes the pressed one,
// and the moves until the next left release drag it.
void CPointerDispatcher::OnRightPress(int32_t x, int32_t y, uint32_t) {
  if (!root_) return;
  if (CView* hit = HitTest(x, y)) pressed_ = hit;
}

void CPointerDispatcher::OnRightRelease(int32_t x, int32_t y, uint32_t) {
  if (!root_) return;
  if (CView* hit = HitTest(x, y)) pressed_ = hit;
}

void CPointerDispatcher::OnMiddle(int32_t x, int32_t y, uint32_t) {
  if (!root_) return;
  if (RefPtr<CView> hit = HitTest(x, y)) hit->PointerMiddle(EventFor(hit.get(), x, y, hit.get()));
}

}  // namespace vorn::toolkit
