// The controller of the front end's main screen view. It keeps the root of the view tree (which
// it deletes when it goes), the cursor and tooltip controllers, and the screen size.
#pragma once

#include <cstdint>

#include "toolkit/base/ref_ptr.h"
#include "toolkit/base/weak_ptr.h"
#include "toolkit/view/view_controller.h"

namespace vorn::toolkit {

class CDefaultViewController final : public CViewController {
 public:
  // Made on first use; Reset lets the next setup start afresh.
  static CDefaultViewController& Instance();
  static void Reset();

  CView* RootView() const { return root_.get(); }
  // Takes a reference: the root lives until this controller goes or another root replaces it.
  void SetRootView(CView* root) { root_ = root; }
  CViewController* CursorController() const { return cursor_.get(); }
  void SetCursorController(CViewController* cursor) { cursor_ = cursor; }
  CViewController* TooltipController() const { return tooltip_.get(); }
  void SetTooltipController(CViewController* tooltip) { tooltip_ = tooltip; }
  uint32_t ScreenWidth() const { return screenWidth_; }
  uint32_t ScreenHeight() const { return screenHeight_; }
  void SetScreenSize(uint32_t width, uint32_t height) {
    screenWidth_ = width;
    screenHeight_ = height;
  }

 private:
  CDefaultViewController() = default;
  ~CDefaultViewController() override;

  RefPtr<CView> root_;
  WeakPtr<CViewController> cursor_;
  WeakPtr<CViewController> tooltip_;
  uint32_t screenWidth_ = 0;
  uint32_t screenHeight_ = 0;
};

}  // namespace vorn::toolkit
