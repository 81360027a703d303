// Resizing a view with the pointer: from a press to its release the view's width and height
// follow the pointer's travel, held within optional bounds.
#pragma once

#include <cstdint>
#include <optional>

#include "toolkit/app/input_handlers.h"
#include "toolkit/base/weak_ptr.h"
#include "toolkit/input/drag_mover.h"
#include "toolkit/view/main_loop.h"

namespace vorn::toolkit {

struct SizeLimits {
  std::optional<int32_t> minWidth, minHeight, maxWidth, maxHeight;
};

class CDragResizer final : public PointerHandler {
 public:
  explicit CDragResizer(DragAxis axis = DragAxis::kBoth) : axis_(axis) {}
  ~CDragResizer();
  CDragResizer(const CDragResizer&) = delete;
  CDragResizer& operator=(const CDragResizer&) = delete;

  void ResizePress();
  void ResizeRelease();
  void OnPointerMove(int32_t x, int32_t y, uint32_t) override { ResizeMove(x, y); }
  void ResizeMove(int32_t x, int32_t y);

  CView* View() const { return view_.get(); }
  void SetView(CView* view) { view_ = view; }
  void SetAxis(DragAxis axis) { axis_ = axis; }
  SizeLimits& Limits() { return limits_; }
  bool Resizing() const { return resizing_; }
  bool Registered() const { return handlerSlot_ != MainLoop::kNoSlot; }

 private:
  void Unregister();

  WeakPtr<CView> view_;
  DragAxis axis_;
  SizeLimits limits_;
  bool resizing_ = false;
  int32_t pressX_ = 0;
  int32_t pressY_ = 0;
  int32_t startWidth_ = 0;
  int32_t startHeight_ = 0;
  int32_t handlerSlot_ = MainLoop::kNoSlot;
};

}  // namespace vorn::toolkit
