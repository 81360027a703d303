// The layout helpers and the scroll pane.
#include <gtest/gtest.h>

#include "pages/widgets/layout/box_layout.h"
#include "pages/widgets/layout/list_layout.h"
#include "pages/widgets/layout/tree_layout.h"
#include "pages/widgets/scroll_pane.h"
#include "pages/widgets/widget_messages.h"
#include "tests/pages/pages_fixture.h"
#include "toolkit/animation/deferred_update.h"

namespace vorn::pages::test {
namespace {

class LayoutTest : public PagesTest {
 protected:
  toolkit::CView* Child(toolkit::CView* parent, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* view = new toolkit::CView(parent);
    view->SetX(x);
    view->SetY(y);
    view->SetWidth(w);
    view->SetHeight(h);
    parent->NotifyChildAdded(view);
    return view;
  }
  // Hangs the helper on a new view under the root; the view holds it.
  template <typename Helper>
  Helper* Observe(toolkit::CView*& view, int32_t width = 300) {
    view = new toolkit::CView(Root());
    view->SetWidth(width);
    view->SetHeight(200);
    auto* helper = new Helper();
    view->SetLayout(helper);
    helper->Release();
    return helper;
  }
};

TEST_F(LayoutTest, AListStacksTheShownChildrenOnItsAxisOnly) {
  toolkit::CView* view;
  CListLayout* layout = Observe<CListLayout>(view);
  layout->SetStart(5);
  layout->SetSpacing(2);
  toolkit::CView* a = Child(view, 7, 0, 50, 10);
  toolkit::CView* hidden = Child(view, 7, 0, 50, 10);
  hidden->SetVisible(false);
  toolkit::CView* excluded = Child(view, 7, 0, 50, 10);
  excluded->SetExcludeFromLayout(true);
  excluded->SetY(99);
  toolkit::CView* b = Child(view, 9, 0, 50, 20);
  layout->Layout(*view);
  EXPECT_EQ(a->Y(), 5);
  EXPECT_EQ(b->Y(), 17) << "no gap for the hidden or excluded children";
  EXPECT_EQ(excluded->Y(), 99);
  EXPECT_EQ(a->X(), 7);
  EXPECT_EQ(b->X(), 9);

  layout->SetVertical(false);
  layout->Layout(*view);
  EXPECT_EQ(a->X(), 5);
  EXPECT_EQ(b->X(), 57);
  EXPECT_EQ(b->Y(), 17) << "a horizontal list leaves Y alone";
}

TEST_F(LayoutTest, TheItemArrayGrowsAndRestoresTheOrderOfAddition) {
  toolkit::CView* view;
  CListLayout* layout = Observe<CListLayout>(view);
  layout->ApplyItemOrder(*view);  // nothing recorded: nothing happens
  std::vector<toolkit::CView*> children;
  {
    toolkit::LayoutBatch batch;  // one layout, not 201
    for (int i = 0; i < 201; ++i) children.push_back(Child(view, 0, 0, 10, 1));
  }
  EXPECT_EQ(layout->ItemCount(), 201u);
  EXPECT_EQ(layout->ItemCapacity(), 400u);
  for (size_t i = 0; i < 200; ++i) EXPECT_EQ(layout->ItemAt(i), children[i]);
  // A child moved to the front goes back to its place; one that died is passed over.
  view->BringChildToFront(children[0]);
  view->RemoveChild(children[5]);
  layout->ApplyItemOrder(*view);
  EXPECT_EQ(view->FirstChild(), children[0]);
  EXPECT_EQ(children[4]->NextSibling(), children[6]);
  EXPECT_EQ(view->LastChild(), children[200]);
  EXPECT_EQ(children[6]->Y(), 5);
}

TEST_F(LayoutTest, ATreeIndentsItsRowsAndMeasuresThem) {
  toolkit::CView* view;
  CTreeLayout* layout = Observe<CTreeLayout>(view);
  layout->SetMarginX(3);
  layout->SetMarginY(5);
  layout->Layout(*view);
  EXPECT_EQ(layout->Extent(), 0) << "no visible child";
  toolkit::CView* hidden = Child(view, 0, 0, 10, 30);
  hidden->SetVisible(false);
  toolkit::CView* row = Child(view, 0, 0, 10, 30);
  EXPECT_EQ(layout->ChildCount(), 2);
  EXPECT_EQ(row->X(), 23);
  EXPECT_EQ(row->Y(), 5);
  EXPECT_EQ(layout->Extent(), 45) << "a hidden first row counts the top as 0";
  view->RemoveChild(hidden);
  EXPECT_EQ(layout->ChildCount(), 1);
  EXPECT_EQ(layout->Extent(), 40);
}

TEST_F(LayoutTest, ABoxPacksAroundFixedChildren) {
  for (const auto& [width, x, y] : {std::tuple{300, 110, 0}, std::tuple{120, 0, 50}}) {
    toolkit::CView* view;
    CBoxLayout* layout = Observe<CBoxLayout>(view, width);
    layout->SetGapX(10);
    layout->SetGapY(10);
    toolkit::CView* fixed = Child(view, 0, 0, 100, 40);
    fixed->SetExcludeFromLayout(true);
    toolkit::CView* child = Child(view, 0, 0, 50, 20);
    layout->Layout(*view);
    EXPECT_EQ(child->X(), x) << width;
    EXPECT_EQ(child->Y(), y) << width;
    EXPECT_EQ(fixed->X(), 0);
  }
  toolkit::CView* view;
  CBoxLayout* layout = Observe<CBoxLayout>(view, 100);
  layout->SetGapX(4);
  toolkit::CView* a = Child(view, 0, 0, 40, 20);
  toolkit::CView* b = Child(view, 0, 0, 40, 20);
  toolkit::CView* c = Child(view, 0, 0, 40, 20);
  layout->Layout(*view);
  EXPECT_EQ(b->X(), 44);
  EXPECT_EQ(c->X(), 0) << "no room on the row";
  EXPECT_EQ(c->Y(), 20);
  EXPECT_EQ(layout->Extent(), 40);
  (void)a;
}

class ScrollPaneTest : public PagesTest {
 protected:
  ScrollPaneTest() {
    pane = new CScrollPane(Root(), toolkit::DragAxis::kVertical);
    pane->Release();
    pane->View()->SetWidth(50);
    pane->View()->SetHeight(100);
    content = new toolkit::CView(pane->View());
    content->SetWidth(50);
  }
  CScrollPane* pane;
  toolkit::CView* content;
};

TEST_F(ScrollPaneTest, TheThumbShowsOnlyForTallerContent) {
  content->SetHeight(80);
  pane->SetContent(content);
  EXPECT_FALSE(pane->ThumbPlace().has_value());
  EXPECT_EQ(*pane->Scroller().Mover().Limits().minY, 20) << "shorter content: a positive limit";
  content->SetHeight(100);
  EXPECT_FALSE(pane->ThumbPlace().has_value());
  content->SetHeight(400);
  toolkit::CDeferredUpdateList::Instance().Flush();
  EXPECT_EQ(*pane->Scroller().Mover().Limits().minY, -300) << "the content's listener updated the limits";
  EXPECT_EQ(*pane->Scroller().FlingLimits().minY, -300);
  auto thumb = pane->ThumbPlace();
  ASSERT_TRUE(thumb.has_value());
  EXPECT_EQ(thumb->length, 25);
  EXPECT_EQ(thumb->top, 0);
  content->SetY(-300);
  EXPECT_EQ(pane->ThumbPlace()->top, 75);
  content->SetHeight(10000);
  content->SetY(0);
  EXPECT_EQ(pane->ThumbPlace()->length, 1) << "only an exact 0 becomes 10";
  content->SetHeight(400);
  EXPECT_FALSE(pane->OnThumb(40, 10)) << "x = width - 10";
  EXPECT_TRUE(pane->OnThumb(41, 10));
  EXPECT_TRUE(pane->OnThumb(43, 25));
  EXPECT_FALSE(pane->OnThumb(44, 10));
  EXPECT_FALSE(pane->OnThumb(42, 26));
}

TEST_F(ScrollPaneTest, MessagesPassOnExceptTheTreeOnesAndReleasesReachTheParent) {
  class Log final : public toolkit::CViewController {
   public:
    std::vector<uint32_t> codes;
    int releases = 0;
    void OnMessage(uint32_t code) override { codes.push_back(code); }
    void OnRelease(const toolkit::PointerEvent&) override { ++releases; }
  };
  auto* log = new Log();
  Root()->SetController(log);
  log->Release();
  pane->SetContent(content);
  // The content view owns its children and releases them with itself; the analyzer cannot follow that.
  // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
  auto* inside = new toolkit::CView(content);
  for (const WidgetMessage m : {WidgetMessage::CollapseAll, WidgetMessage::BringFocusIntoView, WidgetMessage::ExpandAll,
                                WidgetMessage::NavigateTab, WidgetMessage::PointerIn}) {
    inside->SendMessage(Code(m));
  }
  EXPECT_EQ(log->codes,
            (std::vector<uint32_t>{Code(WidgetMessage::BringFocusIntoView), Code(WidgetMessage::NavigateTab)}));
  // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
  pane->OnRelease({});
  EXPECT_EQ(log->releases, 1);
}

}  // namespace
}  // namespace vorn::pages::test
