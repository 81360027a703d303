// The vertical list and the page containers: how keys move the focus and scroll, and what the
// containers report.
#include <gtest/gtest.h>

#include "pages/widgets/containers/page_container.h"
#include "pages/widgets/containers/tree_node_container.h"
#include "pages/widgets/containers/vertical_list_container.h"
#include "tests/pages/pages_fixture.h"
#include "toolkit/view/view_timer_service.h"

namespace vorn::pages::test {
namespace {

void OnRow(ItemDescriptor&, const PageEvent&) {}

constexpr uint32_t kDown = 4, kUp = 3, kPageUp = 5, kPageDown = 6, kHome = 18, kEnd = 19, kRevealLast = 25, kEnter = 9;

constexpr NodeId kPage = 1, kList = 2, kRow = 10;  // rows 10-15

constexpr TemplateEntry kListPage[] = {
    {.element = 1, .node = kPage, .kind = NodeKind::PageContainer},
    {.element = 2, .parent = 1, .node = kList, .kind = NodeKind::VerticalList},
    {.element = 10, .parent = 2, .node = kRow + 0, .kind = NodeKind::Submenu, .callback = OnRow},
    {.element = 11, .parent = 2, .node = kRow + 1, .kind = NodeKind::Submenu, .callback = OnRow},
    {.element = 12, .parent = 2, .node = kRow + 2, .kind = NodeKind::Submenu, .callback = OnRow},
    {.element = 13, .parent = 2, .node = kRow + 3, .kind = NodeKind::Submenu, .callback = OnRow},
    {.element = 14, .parent = 2, .node = kRow + 4, .kind = NodeKind::Submenu, .callback = OnRow},
    {.element = 15, .parent = 2, .node = kRow + 5, .kind = NodeKind::Submenu, .callback = OnRow},
};
constexpr AttributeEntry kListLook[] = {
    {kPage, Attr::Width, 320},    {kPage, Attr::Height, 240},   {kList, Attr::Width, 200},
    {kList, Attr::Height, 100},   {kRow + 0, Attr::Height, 30}, {kRow + 0, Attr::Width, 200},
    {kRow + 1, Attr::Height, 30}, {kRow + 1, Attr::Width, 200}, {kRow + 2, Attr::Height, 30},
    {kRow + 2, Attr::Width, 200}, {kRow + 3, Attr::Height, 30}, {kRow + 3, Attr::Width, 200},
    {kRow + 4, Attr::Height, 30}, {kRow + 4, Attr::Width, 200}, {kRow + 5, Attr::Height, 30},
    {kRow + 5, Attr::Width, 200},
};

class ListTest : public PagesTest {
 protected:
  ListTest() : page(Build({.entries = kListPage, .attributes = kListLook})) {
    PageItemShow(&page, nullptr);
    list = static_cast<CVerticalListContainer*>(PageItemFindById(page, kList)->widget.get());
  }
  toolkit::CView* Row(int i) { return ViewOf(page, kRow + i); }
  void Key(uint32_t action) {
    focus->OnKey(action);
    AdvanceMs(0);
    AdvanceMs(150);  // the scroll's animation ends
  }
  int32_t ListY() { return list->GetContentView()->Y(); }

  PageItem& page;
  CVerticalListContainer* list = nullptr;
};

TEST_F(ListTest, DownAndUpMoveTheFocusAndScrollAtTheEnds) {
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(focus->FocusedView(), Row(0));
  Key(kDown);
  EXPECT_EQ(focus->FocusedView(), Row(1));
  EXPECT_EQ(ListY(), 0);
  for (int i = 0; i < 3; ++i) Key(kDown);
  EXPECT_EQ(focus->FocusedView(), Row(4));
  EXPECT_EQ(ListY(), -50) << "the row's bottom comes to the list's bottom";
  Key(kDown);
  Key(kDown);  // down on the last row acts as end
  EXPECT_EQ(focus->FocusedView(), Row(5));
  EXPECT_EQ(ListY(), -80);
  Key(kUp);
  EXPECT_EQ(focus->FocusedView(), Row(4));
  Key(kHome);
  EXPECT_EQ(focus->FocusedView(), Row(0));
  EXPECT_EQ(ListY(), 0);
  Key(kUp);  // up on the first acts as home
  EXPECT_EQ(focus->FocusedView(), Row(0));
}

TEST_F(ListTest, PageDownAndPageUp) {
  Key(kPageUp);
  EXPECT_EQ(ListY(), 0) << "at the top page up does nothing";
  Key(kPageDown);
  EXPECT_EQ(ListY(), -80) << "the list's bottom comes to the bottom edge";
  EXPECT_EQ(focus->FocusedView(), Row(3)) << "the first row wholly in sight";
  Key(kPageDown);
  EXPECT_EQ(ListY(), -80) << "at the end page down does nothing";
  Key(kPageUp);
  EXPECT_EQ(ListY(), 0);
  EXPECT_EQ(focus->FocusedView(), Row(1));
}

TEST_F(ListTest, RevealLastScrollsWithoutMovingTheFocus) {
  PageItemFindById(page, kRow + 5)->widget->SetState(ItemState::Hidden);
  list->OnKey(kRevealLast);
  AdvanceMs(0);
  AdvanceMs(150);
  EXPECT_EQ(focus->FocusedView(), Row(0));
  EXPECT_EQ(FocusTrailView(), page.View()) << "the trail went up from the last shown row";
  EXPECT_EQ(list->View()->LinkedView(), Row(4));
  EXPECT_EQ(ListY(), -50);
}

TEST_F(ListTest, EndOnThePageFocusesTheLastRowAndTheListScrollsToIt) {
  toolkit::CApplication::Instance().BroadcastSetFocus(Row(0));
  EXPECT_TRUE(page.widget->OnKey(kEnd));
  AdvanceMs(0);
  AdvanceMs(150);
  EXPECT_EQ(focus->FocusedView(), Row(5));
  EXPECT_EQ(ListY(), 100 - 6 * 30);
}

TEST_F(ListTest, AShortListDoesNotPage) {
  list->GetContentView()->SetHeight(60);  // shorter than the view, as if rows had gone
  list->GetContentView()->SetAutoHeight(false);
  list->OnKey(kPageDown);
  EXPECT_EQ(ListY(), 0);
}

// Tree nodes in a list page by themselves: each focus move keeps the focused header in sight, and
// a page is the viewport's height (or what is left of the list beyond it).
constexpr NodeId kTreeRow = 20;  // nodes 20-27
constexpr int kTreeRows = 8;
constexpr int32_t kHeader = CTreeNodeContainer::kHeaderHeight;

std::vector<TemplateEntry> TreeListPage() {
  std::vector<TemplateEntry> entries = {
      {.element = 1, .node = kPage, .kind = NodeKind::PageContainer},
      {.element = 2, .parent = 1, .node = kList, .kind = NodeKind::VerticalList},
  };
  for (int i = 0; i < kTreeRows; ++i)
    entries.push_back({.element = ElementId(20 + i),
                       .parent = 2,
                       .node = NodeId(kTreeRow + i),
                       .kind = NodeKind::TreeNode,
                       .callback = OnRow});
  return entries;
}

std::vector<AttributeEntry> TreeListLook() {
  std::vector<AttributeEntry> look = {
      {kPage, Attr::Width, 320}, {kPage, Attr::Height, 240}, {kList, Attr::Width, 200}, {kList, Attr::Height, 100}};
  for (int i = 0; i < kTreeRows; ++i) {
    look.push_back({NodeId(kTreeRow + i), Attr::Width, 200});
    look.push_back({NodeId(kTreeRow + i), Attr::Height, uint32_t(kHeader)});
    look.push_back({NodeId(kTreeRow + i), Attr::AutoHeight, 1});
    look.push_back({NodeId(kTreeRow + i), Attr::FontSize, 14});  // the header label takes the band's height
  }
  return look;
}

class TreeListTest : public PagesTest {
 protected:
  TreeListTest()
      : entries(TreeListPage()), look(TreeListLook()), page(Build({.entries = entries, .attributes = look})) {
    PageItemShow(&page, nullptr);
    list = static_cast<CVerticalListContainer*>(PageItemFindById(page, kList)->widget.get());
  }
  toolkit::CView* Node(int i) { return ViewOf(page, kTreeRow + i); }
  void Key(uint32_t action) {
    focus->OnKey(action);
    AdvanceMs(0);
    AdvanceMs(150);
  }
  int32_t ListY() { return list->GetContentView()->Y(); }

  std::vector<TemplateEntry> entries;
  std::vector<AttributeEntry> look;
  PageItem& page;
  CVerticalListContainer* list = nullptr;
};

TEST_F(TreeListTest, PageDownAndUpWalkTheNodesWithTheFocusedHeaderInSight) {
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(focus->FocusedView(), Node(0));
  const int32_t rest = kTreeRows * kHeader - list->ContentView()->Height();
  ASSERT_GT(rest, 0);
  Key(kDown);
  EXPECT_EQ(focus->FocusedView(), Node(1));
  EXPECT_EQ(ListY(), 0) << "a header in sight does not scroll";
  Key(kPageUp);
  EXPECT_EQ(focus->FocusedView(), Node(1)) << "at the top page up does nothing";
  Key(kPageDown);
  EXPECT_EQ(focus->FocusedView(), Node(kTreeRows - 1));
  EXPECT_EQ(ListY(), -rest) << "the last header's bottom meets the viewport's";
  Key(kPageDown);
  EXPECT_EQ(focus->FocusedView(), Node(kTreeRows - 1)) << "at the end page down does nothing";
  Key(kPageUp);
  EXPECT_EQ(focus->FocusedView(), Node(0));
  EXPECT_EQ(ListY(), 0) << "the first header's top meets the viewport's";
}

// ---- Page containers ----------------------------------------------------------------------------

constexpr NodeId kOuter = 1, kInner = 2, kA = 3, kB = 4, kC = 5;

std::vector<TemplateEntry> Nested(NodeKind innerKind) {
  return {
      {.element = 1, .node = kOuter, .kind = NodeKind::PageContainer},
      {.element = 2, .parent = 1, .node = kInner, .kind = innerKind},
      {.element = 3, .parent = 2, .node = kA, .kind = NodeKind::Submenu, .callback = OnRow},
      {.element = 4, .parent = 2, .node = kB, .kind = NodeKind::Submenu, .callback = OnRow},
      {.element = 5, .parent = 1, .node = kC, .kind = NodeKind::Submenu, .callback = OnRow},
  };
}

class PageContainerTest : public PagesTest {
 protected:
  PageItem& Show(NodeKind innerKind, std::optional<uint8_t> mode) {
    entries = Nested(innerKind);
    look.clear();
    if (mode) look.push_back({kInner, Attr::NavigationMode, *mode});
    PageItem& page = Build({.entries = entries, .attributes = look});
    PageItemShow(&page, nullptr);
    return page;
  }
  std::vector<TemplateEntry> entries;
  std::vector<AttributeEntry> look;
};

TEST_F(PageContainerTest, NavigationModesDecideWhereTheFocusGoes) {
  struct Case {
    const char* name;
    std::optional<uint8_t> mode;
    uint32_t key;
    NodeId from;
    NodeId to;
  } cases[] = {
      {"mode 1 passes down at the end to the page", std::nullopt, kDown, kB, kC},
      {"mode 1 moves within", std::nullopt, kDown, kA, kB},
      {"mode 0 wraps", 0, kDown, kB, kA},
      {"mode 0 wraps backward", 0, kUp, kA, kB},
      {"mode 6 absorbs down", 6, kDown, kA, kA},
      {"mode 6 absorbs up", 6, kUp, kB, kB},
      {"mode 6 stops left at the first", 6, 1, kA, kA},
      {"mode 7 leaves the moves to the page", 7, kDown, kA, kB},
      {"mode 3 absorbs up", 3, kUp, kB, kB},
      {"mode 3 passes down", 3, kDown, kA, kC},
      {"mode 2 absorbs down", 2, kDown, kA, kA},
      {"mode 2 moves right", 2, 2, kA, kB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageItem& page = Show(NodeKind::PageContainer, c.mode);
    toolkit::CApplication::Instance().BroadcastSetFocus(ViewOf(page, c.from));
    focus->OnKey(c.key);
    EXPECT_EQ(focus->FocusedView(), ViewOf(page, c.to));
  }
}

TEST_F(PageContainerTest, EndInADialogFocusesItsLastButtonWithoutTakingTheKeyAgain) {
  constexpr TemplateEntry kDialog[] = {
      {.element = 1, .node = kOuter, .kind = NodeKind::FocusCycle},
      {.element = 3, .parent = 1, .node = kA, .kind = NodeKind::Submenu, .callback = OnRow},
      {.element = 4, .parent = 1, .node = kB, .kind = NodeKind::Submenu, .callback = OnRow},
  };
  PageItem& page = Build({.entries = kDialog});
  PageItemShow(&page, nullptr);
  toolkit::CApplication::Instance().BroadcastSetFocus(ViewOf(page, kA));
  EXPECT_TRUE(page.widget->OnKey(kEnd));  // offered back to the ring, it recursed without end
  EXPECT_EQ(focus->FocusedView(), ViewOf(page, kB));
  EXPECT_TRUE(page.widget->OnKey(kHome));
  EXPECT_EQ(focus->FocusedView(), ViewOf(page, kA));
}

TEST_F(PageContainerTest, ARingKeepsItsFocusInside) {
  PageItem& ring = Show(NodeKind::FocusCycle, std::nullopt);
  toolkit::CApplication& app = toolkit::CApplication::Instance();
  app.BroadcastSetFocus(ViewOf(ring, kB));
  focus->OnKey(kDown);
  EXPECT_EQ(focus->FocusedView(), ViewOf(ring, kA));
  focus->OnKey(kUp);
  EXPECT_EQ(focus->FocusedView(), ViewOf(ring, kB));
  // With one focusable child every arrow stays on it.
  PageItemFindById(ring, kA)->widget->SetState(ItemState::Disabled);
  for (const uint32_t key : {kDown, kUp, 1u, 2u, 7u}) {
    focus->OnKey(key);
    EXPECT_EQ(focus->FocusedView(), ViewOf(ring, kB)) << key;
  }
}

TEST_F(PageContainerTest, AllDisabledChildrenStopTheSearchAfterOneRound) {
  PageItem& page = Show(NodeKind::PageContainer, 0);
  toolkit::CApplication::Instance().BroadcastSetFocus(ViewOf(page, kA));
  PageItemFindById(page, kA)->widget->SetState(ItemState::Disabled);
  PageItemFindById(page, kB)->widget->SetState(ItemState::Disabled);
  // Each search returns after one round, and the focus stays where it was.
  for (const uint32_t key : {kDown, kUp, 1u, 2u}) {
    focus->OnKey(key);
    EXPECT_EQ(focus->FocusedView(), ViewOf(page, kA)) << key;
  }
}

TEST_F(PageContainerTest, TheTickPeriodRaisesEventTwentyThreeOncePerPeriod) {
  constexpr TemplateEntry kTicking[] = {
      {.element = 1, .node = kOuter, .kind = NodeKind::PageContainer, .callback = OnRow}};
  constexpr AttributeEntry kEverySecond[] = {{kOuter, Attr::TimerPeriod, 10}};
  PageItem& page = Build({.entries = kTicking, .attributes = kEverySecond});
  PageItemShow(&page, nullptr);
  auto ticks = [] {
    return std::count_if(Heard().begin(), Heard().end(),
                         [](const HeardEvent& e) { return e.code == uint32_t(EventCode::Tick); });
  };
  const auto before = ticks();  // the page timer may tick the page as well
  toolkit::CViewTimerService& timers = toolkit::CViewTimerService::Instance();
  auto& container = static_cast<CPageContainer&>(*page.widget.get());
  ASSERT_TRUE(container.HasTickTimer());
  for (int i = 0; i < 9; ++i) timers.Tick();
  const auto afterNine = ticks();
  timers.Tick();
  EXPECT_GE(ticks() - afterNine, 1);
  for (int i = 0; i < 10; ++i) timers.Tick();
  // Two timers (its own and the page timer) each tick once a second.
  EXPECT_EQ((ticks() - before) % 2, 0);
  EXPECT_EQ(ticks() - before, 4);
}

TEST_F(PageContainerTest, KeysNoChildTakesGoToTheCallback) {
  constexpr TemplateEntry kDialog[] = {{.element = 1, .node = kOuter, .kind = NodeKind::FocusCycle, .callback = OnRow}};
  PageItem& page = Build({.entries = kDialog});
  PageItemShow(&page, nullptr);
  Heard().clear();
  EXPECT_FALSE(page.widget->OnKey(kEnter));
  ASSERT_EQ(Heard().size(), 1u);
  EXPECT_EQ(Heard()[0].code, kEnter);
  EXPECT_EQ(Heard()[0].descriptor, page.descriptor);
}

TEST_F(PageContainerTest, ASecondSlideReturnsToTheFirstRestingPlace) {
  constexpr TemplateEntry kSliding[] = {{.element = 1, .node = kOuter, .kind = NodeKind::PageContainer}};
  constexpr AttributeEntry kPlace[] = {{kOuter, Attr::X, 20}, {kOuter, Attr::Width, 100}, {kOuter, Attr::Height, 50}};
  PageItem& page = Build({.entries = kSliding, .attributes = kPlace});
  PageItemShow(&page, nullptr);
  auto& container = static_cast<CPageContainer&>(*page.widget.get());
  toolkit::CView* view = container.View();
  container.StartSlide();
  EXPECT_FALSE(PageTransitionIdle());
  AdvanceMs(0);
  AdvanceMs(200);
  EXPECT_EQ(view->X(), 70) << "half-way in from one width to the right";
  AdvanceMs(250);
  EXPECT_EQ(view->X(), 20);
  EXPECT_TRUE(PageTransitionIdle());
  view->SetX(60);
  container.StartSlide();
  AdvanceMs(0);
  AdvanceMs(450);
  EXPECT_EQ(view->X(), 20);

  container.SetFadeOut(true);
  container.StartSlide();
  AdvanceMs(0);
  AdvanceMs(450);
  EXPECT_FALSE(view->Visible()) << "a fading page is hidden at the end";
  EXPECT_EQ(view->Alpha(), toolkit::CView::kOpaqueAlpha);

  // A page released in the middle of its slide leaves nothing marked as moving.
  container.StartSlide();
  AdvanceMs(0);
  AdvanceMs(100);
  ASSERT_FALSE(PageTransitionIdle());
  pages.clear();
  EXPECT_TRUE(PageTransitionIdle());
}

TEST_F(PageContainerTest, ASetupPageReportsTheControlThatTookTheFocus) {
  constexpr TemplateEntry kSetupPage[] = {
      {.element = 1, .node = kOuter, .kind = NodeKind::VornSetupPage, .callback = OnRow},
      {.element = 2, .parent = 1, .node = kInner, .kind = NodeKind::PageContainer},
      {.element = 3, .parent = 2, .node = kA, .kind = NodeKind::Submenu, .callback = OnRow},
      {.element = 4, .parent = 2, .node = kB, .kind = NodeKind::Submenu, .callback = OnRow},
  };
  PageItem& page = Build({.entries = kSetupPage});
  PageItemShow(&page, nullptr);
  Heard().clear();
  toolkit::CApplication::Instance().BroadcastSetFocus(ViewOf(page, kB));
  const auto reported = std::find_if(Heard().begin(), Heard().end(),
                                     [](const HeardEvent& e) { return e.code == uint32_t(EventCode::ContainerFocus); });
  ASSERT_NE(reported, Heard().end());
  EXPECT_EQ(reported->descriptor, page.descriptor);
}

}  // namespace
}  // namespace vorn::pages::test
