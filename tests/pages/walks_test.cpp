// From trees to controls on the screen: the factory, the walks, pending updates and page showing.
#include <gtest/gtest.h>

#include <algorithm>

#include "pages/events/dialog_stores.h"
#include "pages/front/gui_state.h"
#include "pages/tree/node_data.h"
#include "tests/pages/pages_fixture.h"
#include "toolkit/view/view_timer_service.h"

namespace vorn::pages::test {
namespace {

void OnRow(ItemDescriptor&, const PageEvent&) {}

constexpr NodeId kPage = 1, kList = 2, kRowA = 3, kRowB = 4, kRowC = 5, kMystery = 6, kInside = 7;
// A kind that no board defines, so the factory has no class for it.
constexpr NodeKind kUnknownKind{0x7FFF};

// A page: a list of three rows that take the focus, and a node of a kind without a control.
constexpr TemplateEntry kRows[] = {
    {.element = 1, .node = kPage, .kind = NodeKind::PageContainer},
    {.element = 2, .parent = 1, .node = kList, .kind = NodeKind::VerticalList},
    {.element = 3, .parent = 2, .node = kRowA, .kind = NodeKind::Submenu, .callback = OnRow},
    {.element = 4, .parent = 2, .node = kRowB, .kind = NodeKind::Submenu, .callback = OnRow},
    {.element = 5, .parent = 2, .node = kRowC, .kind = NodeKind::Submenu, .callback = OnRow},
    {.element = 6, .parent = 1, .node = kMystery, .kind = kUnknownKind},
    {.element = 7, .parent = 6, .node = kInside, .kind = NodeKind::Submenu, .callback = OnRow},
};
constexpr AttributeEntry kRowsLook[] = {
    {kPage, Attr::Width, 320},  {kPage, Attr::Height, 240}, {kPage, Attr::BackgroundColour, 0xFF102030},
    {kList, Attr::X, 10},       {kList, Attr::Y, 10},       {kList, Attr::Width, 200},
    {kList, Attr::Height, 100}, {kRowA, Attr::Height, 30},  {kRowA, Attr::Width, 200},
    {kRowB, Attr::Height, 30},  {kRowB, Attr::Width, 200},  {kRowC, Attr::Height, 30},
    {kRowC, Attr::Width, 200},
};
constexpr PageTemplate kRowsPage{.entries = kRows, .attributes = kRowsLook};

constexpr TemplateEntry kOther[] = {
    {.element = 1, .node = kPage, .kind = NodeKind::PageContainer},
    {.element = 2, .parent = 1, .node = kRowA, .kind = NodeKind::Submenu, .callback = OnRow},
};
constexpr PageTemplate kOtherPage{.entries = kOther};

using PageWalksTest = PagesTest;

TEST_F(PageWalksTest, ShowingBuildsEveryControlUnderItsParentsContentAndFocusesTheFirst) {
  PageItem& page = Build(kRowsPage);
  PageItemShow(&page, nullptr);
  toolkit::CView* pageView = ViewOf(page, kPage);
  ASSERT_NE(pageView, nullptr);
  EXPECT_EQ(pageView->Parent(), PageRootView());
  EXPECT_EQ(pageView->Id(), page.descriptor->pageTag);
  CControlBase* list = PageItemFindById(page, kList)->widget.get();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ViewOf(page, kRowA)->Parent(), list->GetContentView());
  EXPECT_EQ(ViewOf(page, kRowB)->Y(), 30) << "the list stacks its rows";
  EXPECT_EQ(PageItemFindById(page, kMystery)->View(), nullptr) << "a kind without a class gets no control";
  EXPECT_EQ(ViewOf(page, kInside), nullptr) << "nor do its children, having nowhere to go";
  EXPECT_EQ(focus->FocusedView(), ViewOf(page, kRowA));
  EXPECT_EQ(GuiShownPage(), &page);
  PageItemWalk(page, [](PageItem& node) { EXPECT_EQ(node.pendingUpdate, PendingUpdate::None); });
}

TEST_F(PageWalksTest, ShowingTheSamePageKeepsTheFocusListsAnotherPageEmptiesThem) {
  PageItem& page = Build(kRowsPage);
  PageItem& other = Build(kOtherPage);
  PageItemShow(&page, nullptr);
  const size_t listed = focus->ListedViews().size();
  PageItemShow(&page, PageItemFindById(page, kRowB)->descriptor);
  EXPECT_EQ(focus->FocusedView(), ViewOf(page, kRowB));
  PageItemShow(&page, nullptr);
  EXPECT_EQ(focus->FocusedView(), ViewOf(page, kRowB)) << "the same page again keeps its focus";
  EXPECT_EQ(focus->ListedViews().size(), listed);

  PageItemShow(&other, nullptr);
  EXPECT_EQ(focus->FocusedView(), ViewOf(other, kRowA));
  EXPECT_EQ(focus->ListedViews().size(), 1u) << "another page empties the lists";
  PageItemShow(&page, nullptr);
  EXPECT_EQ(focus->FocusedView(), ViewOf(page, kRowA)) << "and coming back registers this page's afresh";
  EXPECT_EQ(focus->ListedViews().size(), listed);
  EXPECT_EQ(Root()->LastChild(), ViewOf(page, kPage)) << "the page shown comes to the front";
}

TEST_F(PageWalksTest, AFocusDescriptorOfAnotherTreeLeavesTheDefaultFocus) {
  PageItem& page = Build(kRowsPage);
  PageItem& other = Build(kOtherPage);
  PageItemShow(&page, PageItemFindById(other, kRowA)->descriptor);
  EXPECT_EQ(focus->FocusedView(), ViewOf(page, kRowA));
}

TEST_F(PageWalksTest, APlainViewHoldsItsChildrenAndIsNeverBound) {
  constexpr TemplateEntry kPlain[] = {
      {.element = 1, .node = kPage, .kind = NodeKind::PlainView},
      {.element = 2, .parent = 1, .node = kRowA, .kind = NodeKind::Submenu, .callback = OnRow},
  };
  PageItem& page = Build({.entries = kPlain});
  PageItemShow(&page, nullptr);
  toolkit::CView* plain = page.View();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Controller(), nullptr);
  EXPECT_EQ(plain->Width(), kWidth);
  EXPECT_EQ(ViewOf(page, kRowA)->Parent(), plain);
  EXPECT_EQ(PageItemFindById(page, kRowA)->widget->GetDescriptor(), PageItemFindById(page, kRowA)->descriptor);
}

TEST_F(PageWalksTest, PendingUpdates) {
  PageItem& page = Build(kRowsPage);
  PageItemShow(&page, nullptr);
  PageItem& list = *PageItemFindById(page, kList);
  PageItem& rowB = *PageItemFindById(page, kRowB);
  toolkit::WeakPtr<CControlBase> oldList = list.widget;
  toolkit::WeakPtr<CControlBase> oldRow = rowB.widget;

  // A rebuild makes the subtree's controls anew and does not visit its children again.
  list.pendingUpdate = PendingUpdate::Rebuild;
  rowB.pendingUpdate = PendingUpdate::Label;
  PageItemApplyUpdates(page);
  EXPECT_EQ(list.pendingUpdate, PendingUpdate::None);
  EXPECT_EQ(rowB.pendingUpdate, PendingUpdate::Label);
  EXPECT_EQ(oldList.get(), nullptr);
  EXPECT_EQ(oldRow.get(), nullptr);
  ASSERT_NE(rowB.widget.get(), nullptr);
  EXPECT_EQ(rowB.View()->Parent(), list.widget->GetContentView());
  EXPECT_EQ(rowB.widget->GetDescriptor(), rowB.descriptor) << "and binds them again";

  // A code that names no update is cleared and does nothing.
  rowB.pendingUpdate = PendingUpdate{3};
  toolkit::CView* before = rowB.View();
  PageItemApplyUpdates(page);
  EXPECT_EQ(rowB.pendingUpdate, PendingUpdate::None);
  EXPECT_EQ(rowB.View(), before);

  // A state update hides the control of a node whose state says so.
  rowB.descriptor->subKind = SubKind::BoundElement;  // bound to nothing: normal
  rowB.pendingUpdate = PendingUpdate::State;
  PageItemApplyUpdates(page);
  EXPECT_TRUE(rowB.View()->Visible());
}

// A list rebuilt inside a frame (its rows' texts changed with the language) leaves the frame's other
// controls in the focus lists, in the order showing the page gives: a tab that is no longer listed
// cannot take the focus, and the keys then move on from wherever the focus was.
TEST_F(PageWalksTest, ARebuiltListLeavesThePagesOtherControlsFocusable) {
  constexpr NodeId kTab = 8;
  constexpr TemplateEntry kFrame[] = {
      {.element = 1, .node = kPage, .kind = NodeKind::PageContainer},
      {.element = 2, .parent = 1, .node = kTab, .kind = NodeKind::Submenu, .callback = OnRow},
      {.element = 3, .parent = 1, .node = kList, .kind = NodeKind::VerticalList},
      {.element = 4, .parent = 3, .node = kRowA, .kind = NodeKind::Submenu, .callback = OnRow},
      {.element = 5, .parent = 3, .node = kRowB, .kind = NodeKind::Submenu, .callback = OnRow},
  };
  PageItem& page = Build({.entries = kFrame, .attributes = kRowsLook});
  const auto listedNodes = [&] {
    std::vector<NodeId> nodes;
    for (toolkit::CView* view : focus->ListedViews())
      PageItemWalk(page, [&](PageItem& node) {
        if (node.View() == view) nodes.push_back(node.nodeId);
      });
    return nodes;
  };
  PageItemShow(&page, nullptr);
  const std::vector<NodeId> shown = listedNodes();
  ASSERT_EQ(std::count(shown.begin(), shown.end(), kTab), 1);

  PageItemFindById(page, kList)->RaiseUpdate(PendingUpdate::Rebuild);
  PageItemApplyUpdates(page);
  EXPECT_EQ(listedNodes(), shown);
  toolkit::CApplication::Instance().BroadcastSetFocus(ViewOf(page, kTab));
  EXPECT_EQ(focus->FocusedView(), ViewOf(page, kTab));
}

// A dialog shown over another dialog replaces it on the screen; the main page stays beneath every
// dialog, and a dialog shown again comes back.
TEST_F(PageWalksTest, ADialogOverAnotherHidesItAndTheMainPageStays) {
  PageItem& main = Build(kOtherPage);
  PageItem& first = Build(kRowsPage);
  PageItem& second = Build(kOtherPage);
  Gui().mainPage = &main;
  PageItemShow(&main, nullptr);
  PageItemShow(&first, nullptr);
  EXPECT_TRUE(main.View()->Visible()) << "a dialog over the main page";
  PageItemShow(&second, nullptr);
  EXPECT_FALSE(first.View()->Visible()) << "replaced";
  EXPECT_TRUE(main.View()->Visible());
  PageItemShow(&first, nullptr);
  EXPECT_TRUE(first.View()->Visible()) << "shown again";
  EXPECT_FALSE(second.View()->Visible());
  Gui().mainPage = nullptr;
}

TEST_F(PageWalksTest, DroppedControlsLeaveEveryFocusListAtOnce) {
  PageItem& page = Build(kRowsPage);
  PageItemShow(&page, PageItemFindById(page, kRowB)->descriptor);
  PageItem& list = *PageItemFindById(page, kList);
  // Something still holds a row while the list goes (an event being dispatched, say).
  toolkit::RefPtr<toolkit::CView> held = ViewOf(page, kRowB);
  PageItemDropWidgets(list);
  for (toolkit::CView* listed : focus->ListedViews()) EXPECT_NE(listed, held.get());
  EXPECT_EQ(focus->FocusedView(), nullptr);
  EXPECT_EQ(list.View(), nullptr);
  EXPECT_EQ(PageItemFindById(page, kRowB)->View(), nullptr);
}

TEST_F(PageWalksTest, ReleasedPagesAreToldApartFromNewOnes) {
  // A page released and another built: even where the blocks are reused, the new page counts as
  // another page, so its focus lists are rebuilt.
  PageItem& first = Build(kRowsPage);
  PageItemShow(&first, nullptr);
  const uint32_t firstTag = first.descriptor->pageTag;
  PageItemDropWidgets(first);
  PageWalksForget(first);
  pages.clear();
  PageItem& second = Build(kRowsPage);
  EXPECT_NE(second.descriptor->pageTag, firstTag);
  PageItemShow(&second, nullptr);
  EXPECT_EQ(focus->FocusedView(), ViewOf(second, kRowA));
  EXPECT_EQ(GuiShownPage(), &second);
}

TEST_F(PageWalksTest, TheShownPageTakesThePageTimer) {
  PageItem& page = Build(kRowsPage);
  PageItem& other = Build(kOtherPage);
  PageItemShow(&page, nullptr);
  toolkit::CViewTimerService& timers = toolkit::CViewTimerService::Instance();
  auto timerOf = [&](toolkit::CView* view) {
    for (size_t i = 0; i < toolkit::CViewTimerService::kEntries; ++i) {
      if (timers.ViewTimerAt(i).active && timers.ViewTimerAt(i).view.get() == view) return int(i);
    }
    return -1;
  };
  const int slot = timerOf(page.View());
  ASSERT_GE(slot, 0);
  EXPECT_EQ(timers.ViewTimerAt(size_t(slot)).period, 10);
  PageItemShow(&other, nullptr);
  EXPECT_EQ(timerOf(other.View()), slot) << "one slot, handed on";
  EXPECT_EQ(timerOf(page.View()), -1);
}

TEST_F(PageWalksTest, TheVisibleListIsTheFirstShownOne) {
  constexpr TemplateEntry kLists[] = {
      {.element = 1, .node = kPage, .kind = NodeKind::PageContainer},
      {.element = 2, .parent = 1, .node = kList, .kind = NodeKind::VerticalList},
      {.element = 3, .parent = 1, .node = kRowA, .kind = NodeKind::VerticalList},
  };
  constexpr ElementRole kListRoles[] = {{.element = 2, .subKind = SubKind::EngineRowList},
                                        {.element = 3, .subKind = SubKind::EngineRowList}};
  PageItem& page = Build({.entries = kLists, .roles = kListRoles});
  PageItemShow(&page, nullptr);
  PageItem& first = *PageItemFindById(page, kList);
  EXPECT_EQ(PageItemFindVisibleList(page), &first);
  first.widget->SetState(ItemState::Hidden);
  EXPECT_EQ(PageItemFindVisibleList(page), PageItemFindById(page, kRowA));
}

TEST_F(PageWalksTest, APageReachesTheScreen) {
  PageItem& page = Build(kRowsPage);
  PageItemShow(&page, nullptr);
  Pump();
  EXPECT_EQ(ScreenAt(300, 200), 0x102030u) << "the page's background";
}

TEST(DialogNumbers, TheDayFollowsTheMonthBeingEdited) {
  struct Case {
    uint16_t year;
    uint8_t month;
    uint8_t days;
  } cases[] = {{2024, 2, 29}, {2100, 2, 28}, {2000, 2, 29}, {2023, 2, 28}, {2023, 4, 30}, {2023, 12, 31}};
  for (const Case& c : cases) {
    EditedDialogDate().year = c.year;
    EditedDialogDate().month = c.month;
    PageItem node;
    node.valueKind = ValueKind::DialogNumber;
    node.Own(std::make_unique<ItemDescriptor>()).subKind = SubKind{0x10022};
    const ValueRecord record = NodeBuildValueRecord(node);
    ASSERT_TRUE(std::holds_alternative<NumberRange>(record));
    EXPECT_EQ(std::get<NumberRange>(record).maximum, c.days) << c.year << "-" << int(c.month);
    EXPECT_EQ(std::get<NumberRange>(record).kind, ValueKind::Signed16);
  }
  PageItem address;
  address.valueKind = ValueKind::DialogNumber;
  address.Own(std::make_unique<ItemDescriptor>()).subKind = SubKind{0x10043};
  EXPECT_EQ(std::get<NumberRange>(NodeBuildValueRecord(address)).maximum, 223u);
  address.descriptor->subKind = SubKind{0x10044};
  EXPECT_EQ(std::get<NumberRange>(NodeBuildValueRecord(address)).maximum, 255u);
}

TEST(NodeData, ANodeWithoutDescriptorHasNoTextNoRecordAndIsNormal) {
  PageItem node;
  node.valueType = ValueType::Text;
  node.valueKind = ValueKind::TextLimits;
  EXPECT_TRUE(std::holds_alternative<std::monostate>(NodeReadText(node)));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(NodeBuildValueRecord(node)));
  EXPECT_EQ(NodeComputeState(node), ItemState::Normal);
}

}  // namespace
}  // namespace vorn::pages::test

namespace vorn::pages::test {
namespace {

TEST_F(PageWalksTest, AReleasedTreeTakesItsControlsWithIt) {
  PageItem& page = Build(kRowsPage);
  PageItemShow(&page, nullptr);
  toolkit::WeakPtr<toolkit::CView> pageView = page.View();
  toolkit::WeakPtr<CControlBase> row = PageItemFindById(page, kRowB)->widget;
  pages.clear();
  EXPECT_EQ(pageView.get(), nullptr);
  EXPECT_EQ(row.get(), nullptr) << "no control is left reporting with a released descriptor";
  EXPECT_EQ(GuiShownPage(), nullptr);
  EXPECT_TRUE(focus->ListedViews().empty());
}

}  // namespace
}  // namespace vorn::pages::test

namespace vorn::pages::test {
namespace {

TEST(DialogFields, NodesReadTheDialogsStores) {
  EditedDialogDate() = efi::Time{.year = 2031, .month = 7, .day = 4, .hour = 13, .minute = 5, .second = 59};
  GuiDialogStores().netStaticAddress[5] = 200;
  std::u16string typed = u"typed";
  GuiDialogStores().textEntry = &typed;
  GuiDialogStores().textEntryLimit = 12;
  auto read = [](uint32_t subKind) {
    PageItem node;
    node.Own(std::make_unique<ItemDescriptor>()).subKind = SubKind{subKind};
    node.descriptor->payload = std::make_unique<ElementPayload>();
    return NodeReadText(node);
  };
  struct Case {
    uint32_t subKind;
    uint64_t value;
  } numbers[] = {{0x10020, 2031}, {0x10022, 4}, {0x10025, 59}, {0x10040, 200}};
  for (const Case& c : numbers) EXPECT_EQ(std::get<uint64_t>(read(c.subKind)), c.value) << std::hex << c.subKind;
  EXPECT_EQ(std::get<std::u16string>(read(0x1001F)), u"typed");
  PageItem entry;
  entry.Own(std::make_unique<ItemDescriptor>()).subKind = SubKind{0x1001F};
  entry.valueKind = ValueKind::Options;  // the field's own limits come first
  EXPECT_EQ(std::get<TextLimits>(NodeBuildValueRecord(entry)).maxLength, 12);
  GuiDialogStores().textEntry = nullptr;
  GuiDialogStores().netStaticAddress = {};
}

}  // namespace
}  // namespace vorn::pages::test
