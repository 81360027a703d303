// Pointer dispatch: the application's first pointer handler. It hit-tests the view tree under its
// root, tracks the hovered and the pressed view and turns the application's pointer transitions
// into view events: hover, leave, press, drag, release, release outside the focused view, and a
// click when the left button comes up within a click's distance of where it went down without a
// move in between. It also makes the focus manager, the application's first key handler.
//
// The pressed, hovered and root views are held weakly, and every view an event goes to is held
// for the event's duration: a handler may rebuild the page under the pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/app/input_handlers.h"
#include "toolkit/base/singleton.h"
#include "toolkit/base/weak_ptr.h"
#include "toolkit/input/focus_manager.h"

namespace vorn::toolkit {

struct PressPoint {
  int32_t x = -1;
  int32_t y = -1;
};

class CPointerDispatcher final : public PointerHandler, public Singleton<CPointerDispatcher> {
 public:
  // A release this close to the press, on both axes, is a click.
  static constexpr int32_t kClickDistance = 20;

  void OnPointerMove(int32_t x, int32_t y, uint32_t flags) override;
  void OnLeftPress(int32_t x, int32_t y, uint32_t flags) override;
  void OnLeftRelease(int32_t x, int32_t y, uint32_t flags) override;
  void OnRightPress(int32_t x, int32_t y, uint32_t flags) override;
  void OnRightRelease(int32_t x, int32_t y, uint32_t flags) override;
  void OnMiddle(int32_t x, int32_t y, uint32_t flags) override;
  // Forgets the hovered view without telling it.
  void ForgetHover() override { hovered_.reset(); }

  // The current root goes on the stack and `root` takes its place.
  void PushRoot(CView* root);
  CView* Root() const { return root_.get(); }
  size_t RootStackDepth() const { return rootStack_.size(); }
  CView* Pressed() const { return pressed_.get(); }
  CView* Hovered() const { return hovered_.get(); }
  // Where the last left press was; (-1, -1) after a move or a release.
  PressPoint PressPosition() const { return press_; }
  void SetPressPosition(PressPoint press) { press_ = press; }
  CFocusManager& FocusManager() { return *focusManager_; }
  int32_t HandlerSlot() const { return handlerSlot_; }

 private:
  friend class Singleton<CPointerDispatcher>;
  CPointerDispatcher();
  ~CPointerDispatcher();

  CView* HitTest(int32_t x, int32_t y) const;
  bool WithinClick(int32_t x, int32_t y) const;

  std::vector<WeakPtr<CView>> rootStack_;
  WeakPtr<CView> root_;
  WeakPtr<CView> pressed_;
  int32_t handlerSlot_;
  WeakPtr<CView> hovered_;
  PressPoint press_;
  std::unique_ptr<CFocusManager> focusManager_;
};

}  // namespace vorn::toolkit
