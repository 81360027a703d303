// Geometry and behaviour of views: alignment, alpha, hit testing, automatic size, focus search,
// pointer bubbling, setters that change nothing, and laying out a list once per batch.
#include <gtest/gtest.h>

#include <vector>

#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/view/view_controller.h"
#include "toolkit/view/view_layout.h"

namespace vorn::toolkit::test {
namespace {

class ViewGeometryTest : public ScreenTest {};

TEST_F(ViewGeometryTest, AlignmentPlacesTheViewInItsParent) {
  struct Case {
    Align align;
    int32_t expectedX;
  };
  // Centring gives (101 - 50) / 2 = 25 with the half dropped, and the end case gives 47. After the
  // parent grows to 121 the centre is (121 - 50) / 2 = 35, without another call to SetHAlign.
  const Case cases[] = {{Align::kStart, 4}, {Align::kCenter, 25}, {Align::kEnd, 101 - 4 - 50}};
  for (const Case& c : cases) {
    auto* parent = Box(root_.get(), 10, 0, 101, 20, 0xFF000000);
    auto* child = Box(parent, 0, 0, 50, 10, 0xFFFFFFFF);
    child->SetHMargin(4);
    child->SetHAlign(c.align);
    EXPECT_EQ(child->X(), c.expectedX) << int(c.align);
    EXPECT_EQ(child->AbsoluteX(), 10 + c.expectedX);
    parent->SetWidth(121);  // realigned with the parent's new size
    if (c.align == Align::kCenter) {
      EXPECT_EQ(child->X(), 35);
    }
    root_->RemoveChild(parent);
  }
}

TEST_F(ViewGeometryTest, AbsolutePositionsFollowAnchorsDownTheTree) {
  auto* a = Box(root_.get(), 10, 20, 50, 50, 0xFF000000);
  auto* b = Box(a, 5, 5, 10, 10, 0xFF000000);
  auto* c = Box(b, 1, 2, 3, 3, 0xFF000000);
  // Moving the top view after the others are placed shows that no stale position is kept: 30 + 5 +
  // 1 = 36 across and 20 + 5 + 2 = 27 down.
  a->SetX(30);
  EXPECT_EQ(c->AbsoluteX(), 36);
  EXPECT_EQ(c->AbsoluteY(), 27);
  EXPECT_EQ(a->DeltaX(*c), 6);
}

TEST_F(ViewGeometryTest, EffectiveAlphaMultipliesTheAncestors) {
  auto* parent = new CView(root_.get());
  parent->SetAlpha(128);
  auto* child = new CView(parent);
  child->SetAlpha(200);
  // 128 * 200 / 255 is about 100.4, which is kept as the whole number 100.
  EXPECT_EQ(child->EffectiveAlpha(), 100u);
}

TEST_F(ViewGeometryTest, HitTestingForPointerViewsLooksThroughTheOthers) {
  auto* parent = Box(root_.get(), 0, 0, 100, 100, 0xFF000000);
  auto* child = Box(parent, 10, 10, 20, 20, 0xFF000000);
  // With false as the last argument the deepest visible view under the point wins; with true only
  // views that take the pointer count, and the view the search started from is the fallback.
  EXPECT_EQ(root_->HitTest(15, 15, false), child);
  EXPECT_EQ(parent->HitTest(15, 15, true), parent);  // neither takes the pointer: the parent contains the point
  EXPECT_EQ(root_->HitTest(15, 15, true), root_.get());
  child->SetPointerEnabled(true);
  EXPECT_EQ(root_->HitTest(15, 15, true), child);
  child->SetVisible(false);
  EXPECT_EQ(root_->HitTest(15, 15, false), parent);
  parent->SetClipChildren(true);
  child->SetVisible(true);
  // The child now covers 150 to 170, so the point lies inside it and on the screen, but the parent
  // clips at 100 and hides it from the search.
  child->SetX(150);
  EXPECT_EQ(root_->HitTest(155, 15, false), root_.get());  // outside the clipping parent
}

TEST_F(ViewGeometryTest, AutomaticWidthAddsBothPadsAndLeavesTheHeight) {
  auto* parent = Box(root_.get(), 0, 0, 10, 10, 0xFF000000);
  parent->SetAutoWidth(true);
  parent->SetAutoSizePadA(3);
  parent->SetAutoSizePadB(4);
  // The child ends at 100 + 20 = 120, and the pads of 3 and 4 make 127. Its height of 50 is more
  // than the parent's 10, which stays because only the width is automatic.
  Box(parent, 100, 0, 20, 50, 0xFF000000);
  EXPECT_EQ(parent->Width(), 127);
  EXPECT_EQ(parent->Height(), 10);
}

TEST_F(ViewGeometryTest, KeepInsideClipMovesAViewBackIntoItsClipAncestor) {
  auto* clip = Box(root_.get(), 10, 10, 100, 50, 0xFF000000);
  clip->SetClipChildren(true);
  auto* view = Box(clip, 0, 0, 20, 20, 0xFF000000);
  view->SetKeepInsideClip(true);
  view->SetX(95);
  // From 95 the wider view would end at 125 in a clip of 100, so it moves back to 100 - 30 = 70.
  // Growing must trigger the check just as moving does.
  view->SetWidth(30);
  EXPECT_EQ(view->X(), 70);
  EXPECT_EQ(view->ClipAncestor(), clip);
}

class FocusableController final : public CViewController {};

CView* FocusableView(CView* parent, uint32_t id) {
  auto* view = new CView(parent);
  view->SetId(id);
  view->SetFocusable(true);
  view->SetTabStop(true);
  auto* controller = new FocusableController;
  view->SetController(controller);
  // This gives up the creator's reference, so the view holds the last one and the controller dies
  // with it.
  controller->Release();
  return view;
}

TEST_F(ViewGeometryTest, FocusSearchGoesThroughLinkedViewsAndChildrenAndSkipsHiddenOnes) {
  auto* list = new CView(root_.get());
  auto* hidden = FocusableView(list, 1);
  hidden->SetVisible(false);
  auto* group = new CView(list);
  auto* inner = FocusableView(group, 2);
  auto* last = FocusableView(list, 3);
  EXPECT_EQ(list->FindFocusableForward(list->FirstChild()), inner);
  EXPECT_EQ(list->FindFocusableBackward(list->LastChild()), last);
  // A backward search looks inside the view it starts from, so the group yields its own child.
  EXPECT_EQ(list->FindFocusableBackward(group), inner);

  auto* detour = new CView(list);
  detour->SetLinkedView(inner);
  EXPECT_EQ(list->FindFocusableForward(detour), inner);
  // Views linked to each other in a ring end the search instead of looping.
  auto* a = new CView(root_.get());
  auto* b = new CView(root_.get());
  a->SetLinkedView(b);
  b->SetLinkedView(a);
  EXPECT_EQ(root_->FindFocusableForward(a), nullptr);
  a->SetHighlightEnabled(true);
  // No expectation follows because returning is the test: following the links round the ring would
  // never end.
  a->UpdateHighlight();
}

class PressRecorder final : public CViewController {
 public:
  // Not calling the base handler stops the press here; the base would pass it on to the parent.
  void OnPress(const PointerEvent& event) override { presses.push_back(event); }
  std::vector<PointerEvent> presses;
};

TEST_F(ViewGeometryTest, PressesBubbleUpToTheFirstControllerThatTakesThem) {
  auto* top = new CView(root_.get());
  auto* recorder = new PressRecorder;
  top->SetController(recorder);
  auto* middle = new CView(top);
  auto* base = new CViewController;
  middle->SetController(base);  // the base controller passes presses on
  base->Release();
  auto* leaf = new CView(middle);
  // The leaf has no controller and the middle one declines, so the press arrives at the top with
  // its hit view still naming the leaf.
  leaf->PointerPress({3, 4, 1, leaf});
  ASSERT_EQ(recorder->presses.size(), 1u);
  EXPECT_EQ(recorder->presses[0].x, 3);
  EXPECT_EQ(recorder->presses[0].hit, leaf);
  recorder->Release();
}

TEST_F(ViewGeometryTest, ASetterGivenTheCurrentValueRepaintsNothing) {
  auto* view = Box(root_.get(), 10, 10, 20, 20, 0xFF336699);
  // Building the box leaves drawing work pending; this pass clears it, so anything found below
  // comes from the setters.
  Pump();
  CWindowManager& manager = CWindowManager::Instance();
  view->SetX(10);
  view->SetWidth(20);
  view->SetBackgroundColor(0xFF336699);
  // From here on the values are the defaults of a new view, so changing such a default breaks this
  // test.
  view->SetVisible(true);
  view->SetAlpha(255);
  view->SetRotation(0);
  view->SetDrawBorder(true);
  EXPECT_FALSE(manager.RenderPending());
  EXPECT_FALSE(manager.CompositePending());
  EXPECT_EQ(manager.Dirty().Count(), 0u);
}

TEST_F(ViewGeometryTest, HidingAViewCompositesTheAreaItLeaves) {
  auto* view = Box(root_.get(), 10, 10, 20, 20, 0xFFFF0000);
  Pump();
  EXPECT_EQ(ScreenAt(15, 15), 0xFF0000u);
  view->SetVisible(false);
  EXPECT_TRUE(CWindowManager::Instance().CompositePending());
  Pump();
  EXPECT_EQ(ScreenAt(15, 15), 0u);
}

class CountingLayout final : public CViewLayout {
 public:
  void Relayout(CView& view) override {
    ++relayouts;
    int32_t y = 0;
    for (CView* child = view.FirstChild(); child != nullptr; child = child->NextSibling()) {
      child->SetY(y);
      y += child->Height();
    }
  }
  void ChildAdded(CView& /*view*/, CView& /*child*/) override {}
  void ChildRemoved(CView& /*view*/, CView& /*child*/) override {}
  // The layout lives on the test's stack, so the views' reference counting must not destroy it.
  void AddRef() override {}
  void Release() override {}
  int relayouts = 0;
};

TEST_F(ViewGeometryTest, BuildingAListInABatchLaysItOutOnce) {
  constexpr int kRows = 200;
  CountingLayout layout;
  auto* list = new CView(root_.get());
  list->SetLayout(&layout);
  layout.relayouts = 0;
  {
    LayoutBatch batch;
    for (int i = 0; i < kRows; ++i) {
      auto* row = new CView(list);
      // Constructing a view with a parent does not tell the parent's layout, so the row is
      // announced explicitly.
      list->NotifyChildAdded(row);
      row->SetWidth(100);
      row->SetHeight(10);
    }
    // Every row has changed its size by now, but the work waits for the batch to go out of scope
    // and then runs once for the list.
    EXPECT_EQ(layout.relayouts, 0);
  }
  EXPECT_EQ(layout.relayouts, 1);
  EXPECT_EQ(list->LastChild()->Y(), (kRows - 1) * 10);

  // A view that dies while its layout waits is skipped.
  {
    LayoutBatch batch;
    auto* doomed = new CView(root_.get());
    doomed->SetLayout(&layout);
    new CView(doomed);
    // This change queues a layout for the doomed view, which is then destroyed before the batch
    // ends.
    doomed->FirstChild()->SetHeight(5);
    root_->RemoveChild(doomed);
  }
  // The fixture's root outlives the test body, so a list left in it would still refer to the
  // destroyed local layout.
  root_->RemoveChild(list);  // before the layout goes
}

}  // namespace
}  // namespace vorn::toolkit::test
