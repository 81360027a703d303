// Putting children in order by dragging them: the reorder container's column and row and the
// flow container, driven by a scripted pointer through the application's passes.
#include <gtest/gtest.h>

#include <deque>

#include "pages/widgets/containers/flow_container.h"
#include "pages/widgets/containers/reorder_container.h"
#include "pages/widgets/controls/picture_box.h"
#include "tests/pages/control_fixture.h"
#include "toolkit/animation/deferred_update.h"
#include "toolkit/input/pointer_device.h"

namespace vorn::pages {
namespace {

// Plays back a prepared list of pointer reports, one for each Read, in the order in which they
// were queued.
class Script final : public toolkit::PointerSource {
 public:
  std::deque<toolkit::PointerState> states;
  efi::Status Read(toolkit::PointerState& state) override {
    // An empty queue means that there is no new report, not an error, so passes may go on after
    // the script has run out.
    if (states.empty()) return efi::status::kNotReady;
    state = states.front();
    states.pop_front();
    return efi::status::kSuccess;
  }
  void Refresh() override {}
};

// The messages that reach the view above the container.
class MessageLog final : public toolkit::CViewController {
 public:
  std::vector<uint32_t> codes;
  void OnMessage(uint32_t code) override { codes.push_back(code); }
};

constexpr int32_t kChildWidth = 180;
constexpr int32_t kChildHeight = 50;
constexpr int32_t kStart = 10;
constexpr int32_t kSpacing = 5;
// The distance from one child's start to the next one's, here 55. Child i of a stack at rest
// stands at kStart + i * kSlot: 10, 65, 120 and so on.
constexpr int32_t kSlot = kChildHeight + kSpacing;

// Places a view with a logging controller between the root and the containers, so that a test can
// see which messages a container passes upwards.
class DragOrderTest : public control_test::ControlTest {
 protected:
  DragOrderTest() {
    // The application is given a pointer to a member of this fixture, which is why the destructor
    // must take it back.
    app().SetPointerSource(&script);
    holder = new toolkit::CView(root.get());
    holder->SetWidth(kWidth);
    holder->SetHeight(kHeight);
    log = new MessageLog();
    holder->SetController(log);
    log->Release();  // the view keeps it
  }
  // The script is destroyed before the base class is, so the application must let go of it here
  // first.
  ~DragOrderTest() override { app().SetPointerSource(nullptr); }

  // A column (or row) of `count` pictures tagged 11, 12, ... at (100, 100).
  CReorderContainer* Column(int count, bool row = false, int32_t length = 400) {
    auto* container = new CReorderContainer(holder);
    // Gives up the creator's reference; the view tree keeps the container from here on, and the
    // pointer returned to the test owns nothing.
    container->Release();
    toolkit::CView& view = *container->View();
    view.SetX(100);
    view.SetY(100);
    // The container is 20 wider across the stacking direction than its children.
    view.SetWidth(row ? length : kChildWidth + 20);
    view.SetHeight(row ? kChildHeight + 20 : length);
    container->SetDescriptor(&descriptor);
    container->SetEventCallback(control_test::RecordEvent);
    std::vector<uint16_t> tags;
    for (int i = 0; i < count; ++i) {
      auto* child = new CPictureBox(container->GetContentView());
      child->Release();
      // In a row the children are squares of 50, so their extent along the stack is the same as in
      // a column and kSlot holds for both.
      child->View()->SetWidth(row ? kChildHeight : kChildWidth);
      child->View()->SetHeight(kChildHeight);
      tags.push_back(static_cast<uint16_t>(11 + i));
    }
    // The children must exist before they can be given tags, and the layout is reset last, when
    // the direction, start, spacing and tags are all set.
    container->ApplyAttributes(
        Attributes({{1, kReorderRow, row ? 1 : 0}, {1, kReorderStart, kStart}, {1, kReorderSpacing, kSpacing}}));
    container->SetChildTags(tags);
    container->ResetLayout();
    return container;
  }

  // Finds a child by its place in the links, hidden ones included. After a drag the same index can
  // name another child; an index past the end gives null.
  static toolkit::CView* Child(const CReorderContainer& container, int index) {
    toolkit::CView* list = const_cast<CReorderContainer&>(container).GetContentView();
    toolkit::CView* child = list->FirstChild();
    for (int i = 0; i < index && child != nullptr; ++i) child = child->NextSibling();
    return child;
  }
  // Finds a child by its tag, which stays with it through any reordering. With duplicate tags the
  // first in link order wins, and without a match the result is null.
  static toolkit::CView* Tagged(const CReorderContainer& container, uint16_t tag) {
    toolkit::CView* list = const_cast<CReorderContainer&>(container).GetContentView();
    for (toolkit::CView* child = list->FirstChild(); child != nullptr; child = child->NextSibling()) {
      if (child->Id() == tag) return child;
    }
    return nullptr;
  }

  // Presses in the middle of the view, moves by (dx, dy) in `steps` pointer reports, holds there
  // (with `whileHeld` run), and releases.
  template <class Held>
  void Drag(const toolkit::CView& view, int32_t dx, int32_t dy, int steps, Held whileHeld) {
    // The press point is taken once, before anything moves, because the view's own position
    // changes during the drag.
    int32_t x = view.AbsoluteX() + view.Width() / 2;
    int32_t y = view.AbsoluteY() + view.Height() / 2;
    script.states.push_back({.x = x, .y = y, .left = true});
    for (int i = 1; i <= steps; ++i) {
      // Multiplying before dividing makes the last report land exactly on the target. A move of 65
      // in 4 steps goes to 16, 32, 48 and 65.
      script.states.push_back({.x = x + dx * i / steps, .y = y + dy * i / steps, .left = true});
    }
    // Runs the passes with the button still down, so that whileHeld sees the children in the
    // middle of the drag.
    RunPasses();
    whileHeld();
    // The release comes at the last position with the button no longer set, so it adds no movement
    // of its own.
    script.states.push_back({.x = x + dx, .y = y + dy});
    RunPasses();
  }
  void Drag(const toolkit::CView& view, int32_t dx, int32_t dy, int steps = 4) {
    Drag(view, dx, dy, steps, [] {});
  }

  // A failed EXPECT does not end the test, so the empty case still needs its own answer: back() on
  // an empty vector is undefined.
  std::vector<uint16_t> LastReportedOrder() const {
    EXPECT_FALSE(orders.empty());
    return orders.empty() ? std::vector<uint16_t>{} : orders.back();
  }
  // Keeps only the orders sent with Activate and copies each one into a vector of its own, so that
  // later events do not alter it.
  static void RecordOrder(ItemDescriptor*, const PageEvent& event) {
    if (event.Is(EventCode::Activate)) Orders().emplace_back(event.order.begin(), event.order.end());
  }
  // Static because the callback has no access to the fixture. It outlives each test, so Record()
  // empties it.
  static std::vector<std::vector<uint16_t>>& Orders() {
    static std::vector<std::vector<uint16_t>> seen;
    return seen;
  }
  // Replaces the callback that Column() installed; from here on the events go to Orders() and no
  // longer to the shared recorder.
  void Record(CReorderContainer& container) {
    Orders().clear();
    container.SetEventCallback(RecordOrder);
  }
  // A reference and not a copy, so it shows the orders that the callback adds later.
  const std::vector<std::vector<uint16_t>>& orders = Orders();

  Script script;
  toolkit::CView* holder;
  MessageLog* log;
};

TEST_F(DragOrderTest, ADragShorterThanHalfAChildPutsItBackAndStillReportsTheOrder) {
  CReorderContainer* column = Column(4);
  Record(*column);
  toolkit::CView* first = Child(*column, 0);
  // The drag covers 23 of the child's 50, just under half. The sideways 30 must have no effect in
  // a column.
  Drag(*first, 30, kChildHeight / 2 - 2, 4, [&] {
    EXPECT_EQ(Tagged(*column, 12)->Y(), kStart + kSlot);  // the neighbour has not moved
    EXPECT_EQ(first->X(), 0);                             // a column holds the child's x
  });
  EXPECT_EQ(first->Y(), kStart);
  // The drop reports even an unchanged order, so a page cannot take a report as proof of a change.
  EXPECT_EQ(LastReportedOrder(), (std::vector<uint16_t>{11, 12, 13, 14}));
}

TEST_F(DragOrderTest, PassingANeighboursMiddleMovesItIntoTheOldSlotAtOnce) {
  CReorderContainer* column = Column(4);
  Record(*column);
  toolkit::CView* first = Child(*column, 0);
  // Moving by 65 takes the first child from 10 to 75, with its lower edge at 125, well past the
  // neighbour's middle at 90. The neighbour moves to 10 while the button is still down, and the
  // drop then pulls the child from 75 back to its new slot at 65.
  Drag(*first, 0, kSlot + 10, 4, [&] { EXPECT_EQ(Tagged(*column, 12)->Y(), kStart); });
  EXPECT_EQ(Tagged(*column, 11)->Y(), kStart + kSlot);  // dropped into the slot it took over
  EXPECT_EQ(LastReportedOrder(), (std::vector<uint16_t>{12, 11, 13, 14}));
  // The children are relinked in their new order.
  EXPECT_EQ(Child(*column, 0)->Id(), 12u);
  EXPECT_EQ(Child(*column, 1)->Id(), 11u);
  // A long drag down passes every child in turn.
  Drag(*Tagged(*column, 12), 0, 3 * kSlot, 12);
  EXPECT_EQ(LastReportedOrder(), (std::vector<uint16_t>{11, 13, 14, 12}));
  // Three exchanges in one drag leave it in the last slot, at 10 + 3 * 55 = 175.
  EXPECT_EQ(Tagged(*column, 12)->Y(), kStart + 3 * kSlot);
}

TEST_F(DragOrderTest, AChildStopsAtTheStartOnEitherEnd) {
  CReorderContainer* column = Column(3, false, 400);
  toolkit::CView* first = Child(*column, 0);
  // Unchecked, the child would be at -70; it is held at the start distance instead.
  Drag(*first, 0, -80, 4, [&] { EXPECT_EQ(first->Y(), kStart); });
  // The container is 400 high and the last child ends at 170, so it is not the container's own
  // edge that stops the child.
  toolkit::CView* last = Tagged(*column, 13);
  // The list is as long as the stack: the last child cannot leave its slot downwards.
  Drag(*last, 0, 400, 4, [&] { EXPECT_EQ(last->Y(), kStart + 2 * kSlot); });
}

TEST_F(DragOrderTest, ARowHoldsTheChildsYAndExchangesAlongX) {
  CReorderContainer* row = Column(3, true, 400);
  Record(*row);
  toolkit::CView* first = Child(*row, 0);
  EXPECT_EQ(Tagged(*row, 12)->X(), kStart + kSlot);
  // The vertical 40 is ignored in a row, while the horizontal 60 is enough to pass the neighbour.
  Drag(*first, kSlot + 5, 40, 4, [&] { EXPECT_EQ(first->Y(), 0); });
  EXPECT_EQ(LastReportedOrder(), (std::vector<uint16_t>{12, 11, 13}));
}

TEST_F(DragOrderTest, HiddenChildrenTakeNoPlaceAndAreNeverExchangedWith) {
  CReorderContainer* column = Column(3);
  Tagged(*column, 12)->SetVisible(false);
  // The layout is reset after the change of visibility, and the third child then closes up to the
  // second slot.
  column->ResetLayout();
  EXPECT_EQ(Tagged(*column, 13)->Y(), kStart + kSlot);
  Record(*column);
  // One slot and a bit is enough to exchange 11 with 13, since the hidden 12 between them takes no
  // room.
  Drag(*Child(*column, 0), 0, kSlot + 10);
  EXPECT_EQ(Tagged(*column, 13)->Y(), kStart);
  EXPECT_EQ(Tagged(*column, 11)->Y(), kStart + kSlot);
  // Only the first tag is checked, which leaves open where the hidden child's tag comes in the
  // report.
  EXPECT_EQ(LastReportedOrder().front(), 13);
}

TEST_F(DragOrderTest, TwelveChildrenAreAllOrderedAndAChildWithATagSeenBeforeStaysLinked) {
  CReorderContainer* column = Column(12, false, 12 * kSlot + 2 * kStart);
  Record(*column);
  Drag(*Child(*column, 11), 0, -(kSlot + 10));
  const std::vector<uint16_t> order = LastReportedOrder();
  // An assertion that ends the test, because the lines below index up to 11.
  ASSERT_EQ(order.size(), 12u);
  EXPECT_EQ(order[10], 22);
  EXPECT_EQ(order[11], 21);
  // Two children with one tag: the second is passed over, the next candidate takes its place.
  Tagged(*column, 13)->SetId(12);
  EXPECT_EQ(column->TagOrder(), (std::vector<uint16_t>{11, 12, 14, 15, 16, 17, 18, 19, 20, 22, 21}));
  // Takes the current positions in as a drop would. The child left out of the tag order must still
  // be in the links afterwards, hence the count of 12 views against 11 tags.
  column->OnRelease({});
  int linked = 0;
  for (toolkit::CView* c = column->GetContentView()->FirstChild(); c != nullptr; c = c->NextSibling()) ++linked;
  EXPECT_EQ(linked, 12);
}

TEST_F(DragOrderTest, TheFocusFollowsTheNewOrderHoweverManyChildrenThereAre) {
  constexpr int kChildren = 24;
  CReorderContainer* column = Column(kChildren, false, 600);
  for (int i = 0; i < kChildren; ++i) {
    Child(*column, i)->SetFocusable(true);
    // The children are registered in their old order, in which the last one has no successor among
    // them. The final check therefore holds only if the container passes its new order on.
    app().BroadcastAddFocusable(Child(*column, i), true);
  }
  // The last two change places (as a drop leaves them), and the container takes the order in.
  toolkit::CView* last = Tagged(*column, 11 + kChildren - 1);
  toolkit::CView* before = Tagged(*column, 11 + kChildren - 2);
  const int32_t lastY = last->Y();
  // Only the positions are exchanged here; the links keep the old order until the release below.
  last->SetY(before->Y());
  before->SetY(lastY);
  toolkit::CDeferredUpdateList::Instance().Flush();  // the pass's checks
  column->OnRelease({});
  app().BroadcastSetFocus(last);
  EXPECT_EQ(CControlBase::BroadcastMoveFocus(FocusMove::Next), before);
}

TEST_F(DragOrderTest, NavigationAlongTheStackStaysInsideAndTheOtherAxisGoesUp) {
  CReorderContainer* column = Column(3);
  for (int i = 0; i < 3; ++i) {
    Child(*column, i)->SetFocusable(true);
    Child(*column, i)->SetTabStop(true);
    app().BroadcastAddFocusable(Child(*column, i), true);
  }
  app().BroadcastSetFocus(Child(*column, 0));
  // Drops what setting the focus has already logged, so that the list at the end holds only what
  // the navigation caused.
  log->codes.clear();
  column->View()->SetLinkedView(Child(*column, 0));
  // A move along the stack is handled inside: the view above sees the FocusIn but no NavigateDown.
  column->OnMessage(Code(WidgetMessage::NavigateDown));
  EXPECT_EQ(column->View()->LinkedView(), Child(*column, 1));  // the focus-in message moved the entry
  column->OnMessage(Code(WidgetMessage::NavigateLeft));
  column->OnMessage(Code(WidgetMessage::NavigateRight));
  // Puts the entry back on the first child, so that Up finds nothing before it and has to be
  // passed on.
  column->View()->SetLinkedView(Child(*column, 0));
  column->OnMessage(Code(WidgetMessage::NavigateUp));  // nothing above the first child
  EXPECT_EQ(log->codes, (std::vector<uint32_t>{Code(WidgetMessage::FocusIn), Code(WidgetMessage::NavigateLeft),
                                               Code(WidgetMessage::NavigateRight), Code(WidgetMessage::NavigateUp)}));
}

// ---- Flow ---------------------------------------------------------------------------------------

class FlowTest : public DragOrderTest {
 protected:
  // The children carry no tags, so the flow tests compare view pointers. The attributes are
  // applied after the children are added, and the tests read the positions without a further
  // layout call.
  CFlowContainer* Flow(std::initializer_list<std::pair<int32_t, int32_t>> sizes) {
    auto* flow = new CFlowContainer(holder);
    flow->Release();
    flow->View()->SetX(100);
    flow->View()->SetY(100);
    flow->View()->SetWidth(300);
    flow->View()->SetHeight(300);
    for (auto [w, h] : sizes) {
      auto* child = new CPictureBox(flow->GetContentView());
      child->Release();
      child->View()->SetWidth(w);
      child->View()->SetHeight(h);
    }
    flow->ApplyAttributes(
        Attributes({{1, kFlowMarginX, 10}, {1, kFlowMarginY, 10}, {1, kFlowGapX, 10}, {1, kFlowGapY, 10}}));
    return flow;
  }
  // Has no check for the end of the list: the index must be below the number of children.
  static toolkit::CView* Nth(CFlowContainer& flow, int index) {
    toolkit::CView* child = flow.GetContentView()->FirstChild();
    for (int i = 0; i < index; ++i) child = child->NextSibling();
    return child;
  }
};

TEST_F(FlowTest, RowsWrapBelowTheTallestChildAndHiddenChildrenTakeNoPlace) {
  CFlowContainer* flow = Flow({{120, 40}, {120, 70}, {120, 30}, {50, 30}});
  // The second child starts at 10 + 120 + 10 = 140. The third would start at 270 and end at 390,
  // past the width of 300, so it opens a new row below the 70 of the taller child.
  EXPECT_EQ(Nth(*flow, 1)->X(), 140);
  EXPECT_EQ(Nth(*flow, 2)->X(), 10);
  EXPECT_EQ(Nth(*flow, 2)->Y(), 10 + 70 + 10);
  Nth(*flow, 1)->SetVisible(false);
  // The layout is run again by hand after the child is hidden; the third child then takes the
  // freed place in the first row.
  flow->Layout().Layout(*flow->GetContentView());
  EXPECT_EQ(Nth(*flow, 2)->X(), 140);
  EXPECT_EQ(Nth(*flow, 2)->Y(), 10);
  EXPECT_EQ(flow->LeftToRight().size(), 3u);
}

TEST_F(FlowTest, DraggingPastARightNeighboursMiddleExchangesAndTheFocusFollows) {
  CFlowContainer* flow = Flow({{60, 40}, {60, 40}, {60, 40}});
  toolkit::CView* a = Nth(*flow, 0);
  toolkit::CView* b = Nth(*flow, 1);
  // The children stand at 10, 80 and 150. Moving the first by 50 brings its right edge to 120,
  // past the second one's middle at 110, so the two change places.
  Drag(*a, 50, 0);
  EXPECT_EQ(b->X(), 10);
  EXPECT_EQ(a->X(), 80);
  // Compares the views themselves: the order must follow the new positions.
  const std::vector<toolkit::CView*> order = flow->LeftToRight();
  EXPECT_EQ(order[0], b);
  EXPECT_EQ(order[1], a);
  // Less than half a child: back home. Not out of the container on the left either.
  Drag(*b, -80, 0, 4, [&] { EXPECT_EQ(b->X(), 10); });
  EXPECT_EQ(b->X(), 10);
}

}  // namespace
}  // namespace vorn::pages
