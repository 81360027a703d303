#include "toolkit/input/drag_resizer.h"

#include "toolkit/app/application.h"
#include "toolkit/base/ref_ptr.h"
#include "toolkit/view/view.h"

namespace vorn::toolkit {

CDragResizer::~CDragResizer() {
  ForgetWeakReferences();
  Unregister();
}

void CDragResizer::Unregister() {
  if (handlerSlot_ != MainLoop::kNoSlot && CApplication::Exists())
    CApplication::Instance().RemovePointerHandler(handlerSlot_, *this);
  handlerSlot_ = MainLoop::kNoSlot;
}

void CDragResizer::ResizePress() {
  CView* view = view_.get();
  if (view == nullptr) return;
  CApplication& app = CApplication::Instance();
  pressX_ = app.PointerX();
  pressY_ = app.PointerY();
  startWidth_ = view->Width();
  startHeight_ = view->Height();
  if (!Registered() || app.PointerHandlerAt(size_t(handlerSlot_)) != this) handlerSlot_ = app.AddPointerHandler(*this);
  resizing_ = true;
}

void CDragResizer::ResizeMove(int32_t x, int32_t y) {
  RefPtr<CView> view = view_.get();
  if (!resizing_ || !view) return;
  const int32_t width = Clamp(startWidth_ + (x - pressX_), limits_.minWidth, limits_.maxWidth);
  const int32_t height = Clamp(startHeight_ + (y - pressY_), limits_.minHeight, limits_.maxHeight);
  if (MovesX(axis_)) view->SetWidth(width);
  if (MovesY(axis_)) view->SetHeight(height);
}

// The entry is given back even when the view died during the resize.
void CDragResizer::ResizeRelease() {
  Unregister();
  resizing_ = false;
}

}  // namespace vorn::toolkit
