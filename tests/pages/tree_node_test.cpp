// The tree node container: expanding and collapsing, walking the shown tree with Up and Down, and
// the header's pointer areas.
#include "pages/widgets/containers/tree_node_container.h"

#include <gtest/gtest.h>

#include "tests/pages/control_fixture.h"
#include "toolkit/animation/deferred_update.h"

namespace vorn::pages {
namespace {

class MessageLog final : public toolkit::CViewController {
 public:
  std::vector<uint32_t> codes;
  void OnMessage(uint32_t code) override { codes.push_back(code); }
};

class TreeNodeTest : public control_test::ControlTest {
 protected:
  TreeNodeTest() {
    holder = new toolkit::CView(root.get());
    holder->SetWidth(400);
    holder->SetHeight(600);
    log = new MessageLog();
    holder->SetController(log);
    log->Release();  // the view keeps it
  }

  CTreeNodeContainer* Node(toolkit::CView* parent, bool expandable, ItemState state = ItemState::Normal) {
    auto* node = new CTreeNodeContainer(parent);
    node->Release();
    node->SetDescriptor(&descriptor);
    node->SetEventCallback(control_test::RecordEvent);
    node->ApplyAttributes(Attributes({{1, Attr::Width, 380},
                                      {1, Attr::Height, CTreeNodeContainer::kHeaderHeight},
                                      {1, Attr::FontSize, 14},
                                      {1, Attr::AutoHeight, 1},
                                      {1, kTreeExpandable, expandable ? 1 : 0}}));
    node->SetState(state);
    return node;
  }
  static void Flush() { toolkit::CDeferredUpdateList::Instance().Flush(); }

  // A: expandable, with A1 and A2 (expandable, with A2a and a disabled A2b); then B.
  void Build() {
    a = Node(holder, true);
    a1 = Node(a->GetContentView(), false);
    a2 = Node(a->GetContentView(), true);
    a2a = Node(a2->GetContentView(), false);
    a2b = Node(a2->GetContentView(), false, ItemState::Disabled);
    b = Node(holder, false);
    b->View()->SetY(200);
    Flush();
  }

  toolkit::CView* holder;
  MessageLog* log;
  CTreeNodeContainer *a = nullptr, *a1 = nullptr, *a2 = nullptr, *a2a = nullptr, *a2b = nullptr, *b = nullptr;
};

TEST_F(TreeNodeTest, NestedNodesShowOnlyWhileTheirParentIsExpandedAndDisabledOnesNever) {
  Build();
  EXPECT_TRUE(a->View()->Visible());
  EXPECT_FALSE(a1->View()->Visible());
  a->Expand();
  a2->Expand();
  Flush();
  EXPECT_TRUE(a1->View()->Visible());
  EXPECT_TRUE(a2a->View()->Visible());
  EXPECT_FALSE(a2b->View()->Visible());
  EXPECT_GT(a->View()->Height(), 3 * CTreeNodeContainer::kHeaderHeight);  // the rows make it taller
  a->Collapse();
  Flush();
  EXPECT_FALSE(a1->View()->Visible());
  EXPECT_TRUE(a->HeaderLabel().View()->Visible());  // the header stays
  EXPECT_EQ(a->View()->Height(), CTreeNodeContainer::kHeaderHeight);
}

TEST_F(TreeNodeTest, UpAndDownWalkTheShownTreeInDisplayOrder) {
  Build();
  EXPECT_EQ(a->NextNode(), b);  // collapsed: its rows are passed over
  a->Expand();
  a2->Expand();
  Flush();
  EXPECT_EQ(a->NextNode(), a1);
  EXPECT_EQ(a1->NextNode(), a2);
  EXPECT_EQ(a2->NextNode(), a2a);
  EXPECT_EQ(a2a->NextNode(), b);  // the disabled last row is skipped, then out to the node after A
  EXPECT_EQ(b->NextNode(), nullptr);
  EXPECT_EQ(b->PreviousNode(), a2a);  // the deepest last shown node of the expanded sibling
  EXPECT_EQ(a2a->PreviousNode(), a2);
  EXPECT_EQ(a1->PreviousNode(), a);
  EXPECT_EQ(a->PreviousNode(), nullptr);
  // Down moves the keyboard focus; from the last node it stays.
  for (CTreeNodeContainer* node : {a, a1, a2, a2a, b}) Focus(*node);
  EXPECT_TRUE(b->OnKey(Code(engine::EngineAction::Down)));
  EXPECT_TRUE(b->Focused());
  EXPECT_TRUE(b->OnKey(Code(engine::EngineAction::Up)));
  EXPECT_TRUE(a2a->Focused());
}

TEST_F(TreeNodeTest, LeftAndRightFoldANodeAndAreSentUpFromALeaf) {
  Build();
  EXPECT_TRUE(a->OnKey(Code(engine::EngineAction::Right)));
  EXPECT_TRUE(a->Expanded());
  EXPECT_TRUE(a->OnKey(Code(engine::EngineAction::Left)));
  EXPECT_FALSE(a->Expanded());
  log->codes.clear();
  EXPECT_TRUE(b->OnKey(Code(engine::EngineAction::Right)));
  EXPECT_EQ(log->codes, std::vector<uint32_t>{Code(WidgetMessage::NavigateRight)});
}

TEST_F(TreeNodeTest, TheToggleAreaEndsAtTwentyPixelsAndTheActionIconReportsOnlyWithACallback) {
  Build();
  a->OnClick({.x = 21, .y = 10});
  EXPECT_FALSE(a->Expanded());
  a->OnClick({.x = 20, .y = 10});
  EXPECT_TRUE(a->Expanded());
  const int32_t width = a->View()->Parent()->Width() - CTreeNodeContainer::kToggleWidth;
  b->View()->SetFocusable(true);  // activations come from controls that take the focus
  b->OnClick({.x = width - 10, .y = 10});
  EXPECT_EQ(Codes(), std::vector<uint32_t>{control_test::CodeOf(EventCode::Activate)});
  b->SetEventCallback(nullptr);
  b->OnClick({.x = width - 10, .y = 10});
  EXPECT_EQ(Codes().size(), 1u);
  b->OnHover({.x = width - 10, .y = 10});
  EXPECT_TRUE(b->OverActionIcon());
  b->OnHover({.x = width - 30, .y = 10});
  EXPECT_FALSE(b->OverActionIcon());
}

}  // namespace
}  // namespace vorn::pages
