#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "tests/toolkit/input_support.h"
#include "toolkit/input/drag_resizer.h"
#include "toolkit/input/drag_scroller.h"
#include "toolkit/input/pointer_dispatcher.h"

namespace vorn::toolkit::test {
namespace {

// A control that drags (and flings) its view, or resizes it, as a widget does from its press and
// release notifications.
class DragController : public CViewController {
 public:
  explicit DragController(DragAxis axis) : scroller(axis), resizer(axis) {}
  bool resize = false;
  CDragScroller scroller;
  CDragResizer resizer;

  void Attach() {
    scroller.Mover().SetView(View());
    scroller.SetFlingView(View());
    resizer.SetView(View());
  }
  void OnPress(const PointerEvent&) override { resize ? resizer.ResizePress() : scroller.ScrollPress(); }
  void OnRelease(const PointerEvent&) override { resize ? resizer.ResizeRelease() : scroller.ScrollRelease(); }
};

class DragTest : public ToolkitTest {
 protected:
  static constexpr int32_t kParentX = 100;
  static constexpr int32_t kParentY = 50;
  static constexpr int32_t kPressX = 150;
  static constexpr int32_t kPressY = 80;

  DragTest() {
    screen = Make(nullptr, "screen", 0, 0, 1024, 768);
    parent = Make(screen, "parent", kParentX, kParentY, 800, 600);
    CPointerDispatcher::Instance().PushRoot(screen);
    CApplication::Instance().SetPointerSource(&pointer);
  }

  DragController& Draggable(DragAxis axis, int32_t x, int32_t y) {
    view = new CView(parent);
    view->SetX(x);
    view->SetY(y);
    view->SetWidth(200);
    view->SetHeight(100);
    view->SetPointerEnabled(true);
    auto* controller = new DragController(axis);
    view->SetController(controller);
    controller->Release();
    controller->Attach();
    return *controller;
  }

  // Presses at the press point, moves by (dx, dy) once per pass, releases `releaseDx` past the last
  // move (0: where it is), then lets `settleMs` go by.
  void Stroke(int moves, int32_t dx, int32_t dy, int32_t releaseDx = 0, uint64_t settleMs = 1000) {
    int32_t x = kPressX, y = kPressY;
    pointer.script.push_back({.x = x, .y = y, .left = true});
    for (int i = 0; i < moves; ++i) pointer.script.push_back({.x = x += dx, .y = y += dy, .left = true});
    if (releaseDx != 0) pointer.script.push_back({.x = x += releaseDx, .y = y, .left = true});
    pointer.script.push_back({.x = x, .y = y});
    CountingTimer settle(settleMs);
    CApplication::Instance().RunModalLoop();
  }

  struct CountingTimer : TickHandler {
    explicit CountingTimer(uint64_t ms) { slot = CApplication::Instance().AddTimer(*this, int32_t(ms)); }
    ~CountingTimer() { CApplication::Instance().RemoveTimer(slot); }
    void OnTick() override { CApplication::Instance().SetModalDone(true); }
    int32_t slot;
  };

  ScriptedPointer pointer;
  CView* screen;
  CView* parent;
  CView* view = nullptr;
};

TEST_F(DragTest, AStrokeFlingsWhenItWasQuickAndLongEnough) {
  struct Case {
    const char* name;
    DragAxis axis;
    int moves;
    int32_t dx, dy, releaseDx;
    int32_t startX;
    int32_t snapX;
    int32_t endX, endY;
    bool flung;
  } cases[] = {
      // 7 px every 10 ms is 700 pixels a second: half a second of fling, 175 px further.
      {"quick", DragAxis::kHorizontal, 6, 7, 0, 0, 10, 0, 10 + 42 + 175, 10, true},
      {"four reports", DragAxis::kHorizontal, 4, 7, 0, 0, 10, 0, 10 + 28, 10, false},
      {"back to 8 px from the press", DragAxis::kHorizontal, 6, 7, 0, -34, 10, 0, 10 + 8, 10, false},
      // The last five samples average -60 pixels a second: a short fling back.
      {"back to 11 px from the press", DragAxis::kHorizontal, 6, 7, 0, -31, 10, 0, 10 + 11 - 2, 10, true},
      {"snapped down", DragAxis::kHorizontal, 6, 7, 0, 0, 32, 100, 200, 10, true},  // would stop at 249
      {"snapped up", DragAxis::kHorizontal, 6, 7, 0, 0, 33, 100, 300, 10, true},    // would stop at 250
      {"vertical on vertical speed", DragAxis::kVertical, 6, 0, 7, 0, 10, 0, 10, 10 + 42 + 175, true},
      {"vertical ignores horizontal speed", DragAxis::kVertical, 6, 7, 0, 0, 10, 0, 10, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DragController& control = Draggable(c.axis, c.startX, 10);
    control.scroller.SetSnap(true, c.snapX, 0);
    Stroke(c.moves, c.dx, c.dy, c.releaseDx);
    EXPECT_EQ(control.scroller.Fling().SlotIndex() != CAnimation::kNoSlot, c.flung);
    EXPECT_EQ(view->X(), c.endX);
    EXPECT_EQ(view->Y(), c.endY);
    EXPECT_FALSE(control.scroller.Mover().Registered());
    EXPECT_EQ(CApplication::Instance().PointerHandlerAt(1), nullptr);
    parent->RemoveChild(view);
  }
}

TEST_F(DragTest, LimitsHoldTheViewAndMinusOneIsALimitLikeAnyOther) {
  // Content one pixel wider than its pane may scroll from -1 to 0.
  DragController& control = Draggable(DragAxis::kHorizontal, 0, 10);
  control.scroller.Mover().Limits() = {.minX = -1, .maxX = 0};
  control.scroller.FlingLimits() = {.minX = -1, .maxX = 0};
  Stroke(6, -7, 0);
  EXPECT_EQ(view->X(), -1);

  DragController& free = Draggable(DragAxis::kBoth, 0, 0);
  free.scroller.Mover().Limits() = {.maxY = 20};
  Stroke(3, 5, 9);
  EXPECT_EQ(view->X(), 15);
  EXPECT_EQ(view->Y(), 20);
}

TEST_F(DragTest, AResizeFollowsThePointerWithinItsBounds) {
  DragController& control = Draggable(DragAxis::kBoth, 10, 10);
  control.resize = true;
  control.resizer.Limits() = {.minWidth = 50, .maxHeight = 120};
  Stroke(4, -50, 10);
  EXPECT_EQ(view->Width(), 50);
  EXPECT_EQ(view->Height(), 120);
  EXPECT_FALSE(control.resizer.Registered());
}

TEST_F(DragTest, AViewOrHelperThatDiesMidDragGivesItsEntryBack) {
  CApplication& app = CApplication::Instance();
  DragController& control = Draggable(DragAxis::kHorizontal, 10, 10);
  pointer.script.push_back({.x = kPressX, .y = kPressY, .left = true});
  CountingTimer pressOnly(15);
  app.RunModalLoop();
  ASSERT_TRUE(control.scroller.Mover().Registered());
  // The page goes with the dragged view and its control; so do their helpers and their entry.
  screen->RemoveChild(parent);
  EXPECT_EQ(app.PointerHandlerAt(1), nullptr);

  // A helper whose view died keeps its entry only until the release.
  auto mover = std::make_unique<CDragMover>(DragAxis::kBoth);
  CView* doomed = Make(screen, "doomed", 0, 0, 10, 10);
  mover->SetView(doomed);
  mover->DragPress();
  ASSERT_EQ(app.PointerHandlerAt(1), mover.get());
  screen->RemoveChild(doomed);
  mover->DragMove(5, 5);
  mover->DragRelease();
  EXPECT_EQ(app.PointerHandlerAt(1), nullptr);
}

}  // namespace
}  // namespace vorn::toolkit::test
