// The Advanced mode's tabs and page lists: which engine pages become tabs, the list of each page
// (built on first use and kept), showing a list with its remembered row, the back rows and the
// help line that follows the focused row.
#include <algorithm>

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/post/post_flow.h"
#include "core/trace/trace.h"
#include "features/board/board_info.h"
#include "features/board/hii_text.h"
#include "features/modes/advanced_forms_sync.h"
#include "features/modes/advanced_mode.h"
#include "features/modes/advanced_parts.h"
#include "features/modes/pinned_items.h"
#include "features/modes/readback_rows.h"
#include "features/modes/setup_rows.h"
#include "forms/records/form_tables.h"
#include "pages/bridge/engine_rows.h"
#include "pages/bridge/special_rows.h"
#include "pages/front/gui_setup_main.h"
#include "pages/front/gui_state.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_template.h"
#include "pages/tree/page_walks.h"
#include "pages/widgets/containers/page_container.h"
#include "pages/widgets/control_base.h"
#include "pages/widgets/widget_messages.h"
#include "platform/uefi/protocols/platform_interfaces.h"
#include "resources/string_tokens.h"
#include "toolkit/animation/deferred_update.h"
#include "toolkit/app/application.h"
#include "toolkit/view/view.h"
#include "toolkit/view/view_controller.h"

namespace vorn::features {
namespace {

using engine::PageRecord;
using pages::ItemClass;
using pages::ItemDescriptor;
using pages::NodeKind;
using pages::PageEvent;
using pages::PageItem;
using pages::PageItemPtr;
using pages::SubKind;
using pages::ValueType;
using namespace adv_node;

// The boot manager's form set: its first form is listed only when the boot flow asked for a page.
using efi::kBootManagerFormSet;
// Form ids repeat between form sets, so this id means the boot manager's first form only together
// with the form set's GUID, as AdvStartFormHeldBack tests it.
constexpr uint16_t kBootManagerForm = 1;
// A page with this bit gets no tab. AdvBuildMenuLists does not look at it, so such a page can
// still have a list and be shown by its index.
constexpr uint32_t kHiddenPage = 0x01;  // page flag
// The forms whose lists are made at the start, after the main form and the start form.
constexpr uint16_t kPrebuiltForms[] = {10009, 10010, 10003, 10013, 10015, 10017, 10018};

// Looked up in the frame on each call, so no pointer to it has to be kept. Null while the frame is
// not there, and the callers then find no lists and build none.
PageItem* PageArea() {
  AdvState& adv = Adv();
  return adv.root != nullptr ? pages::PageItemFindById(*adv.root, kPageArea) : nullptr;
}

toolkit::CApplication* App() { return toolkit::CApplication::Exists() ? &toolkit::CApplication::Instance() : nullptr; }

void FlushDeferred() {
  if (toolkit::CDeferredUpdateList::Exists()) toolkit::CDeferredUpdateList::Instance().Flush();
}

// Decides which pages may have a list. AdvBuildTabs applies conditions of its own, so having a tab
// does not prove that a list can be built for the page.
bool Listed(const PageRecord& page) {
  return page.hiiHandle != nullptr && page.formId != adv_form::kNeverListed && !AdvStartFormHeldBack(page);
}

// The page root and the scroll list inside it both carry the same page index and form id. Only the
// role tells them apart, which is why AdvFindPageListById checks it.
std::unique_ptr<ItemDescriptor> ListDescriptor(SubKind role, const PageRecord& page) {
  auto descriptor = std::make_unique<ItemDescriptor>();
  descriptor->itemClass = ItemClass::EngineControl;
  descriptor->subKind = role;
  descriptor->pageIndex = page.pageIndex;
  descriptor->formId = page.formId;
  return descriptor;
}

PageItemPtr Node(NodeKind kind, pages::NodeId id) {
  auto node = std::make_unique<PageItem>();
  node->nodeKind = kind;
  node->nodeId = id;
  node->pendingUpdate = pages::PendingUpdate::Value;
  return node;
}

// The payload is allocated here because the callers write their callback into it straight away.
std::unique_ptr<ItemDescriptor> ElementDescriptor(SubKind role) {
  auto descriptor = std::make_unique<ItemDescriptor>();
  descriptor->itemClass = ItemClass::TemplateElement;
  descriptor->subKind = role;
  descriptor->payload = std::make_unique<pages::ElementPayload>();
  return descriptor;
}

// The text node, not the row around it, carries the callback. Its descriptor holds the index of
// the page the row stands on, and AdvBackRowActivate looks up the parent from it when the row is
// activated.
void AddBackRow(PageItem& scroll, const PageRecord& page) {
  PageItemPtr row = Node(NodeKind::SetupRow, row_node::kBackRow);
  row->Own(ElementDescriptor(kBackRowRole));
  pages::PageItemAppendChild(*row, Node(NodeKind::PictureBox, row_node::kBackPicture));
  PageItemPtr text = Node(NodeKind::Submenu, row_node::kBackText);
  ItemDescriptor& descriptor = text->Own(ElementDescriptor(kBackTextRole));
  descriptor.pageIndex = page.pageIndex;
  descriptor.formId = page.formId;
  descriptor.payload->callback = AdvBackRowActivate;
  text->valueType = ValueType::Text;
  text->wantsCallback = true;
  pages::PageItemAppendChild(*row, std::move(text));
  pages::PageItemAppendChild(scroll, std::move(row));
}

// Makes the tree only: a container with a background picture and a scroll list, which holds the
// back row first and then the rows of the page's controls. The widgets come later, in PresentList,
// when the list is first shown.
PageItemPtr BuildList(const PageRecord& page, uint16_t mainIndex) {
  PageItemPtr list = Node(NodeKind::PageContainer, row_node::kPageList);
  list->Own(ListDescriptor(SubKind::EnginePageRoot, page));
  PageItemPtr background = Node(NodeKind::PictureBox, row_node::kPageBackground);
  background->Own(std::make_unique<ItemDescriptor>());
  pages::PageItemAppendChild(*list, std::move(background));
  PageItemPtr scroll = Node(NodeKind::VerticalList, row_node::kScrollList);
  scroll->Own(ListDescriptor(SubKind::EngineRowList, page));
  // A parent of 0 or the main form means a top-level page, which is left through the tab bar and
  // needs no back row. With the main form at index 1, a page with parent 4 gets the row and one
  // with parent 1 does not.
  if (page.parentIndex != 0 && page.parentIndex != mainIndex) AddBackRow(*scroll, page);
  const engine::FormsView& forms = engine::Forms();
  const RowContext context{.formId = page.formId, .focusEvent = AdvRowFocusEvent};
  for (uint32_t i = 0; i < forms.ControlCount(page.pageIndex); ++i) {
    if (engine::ControlRecord* control = forms.Control(page.pageIndex, i)) SetupRowAppend(*scroll, *control, context);
  }
  pages::PageItemAppendChild(*list, std::move(scroll));
  // The look is applied to the finished tree, so all rows must be in place by now. The readback
  // amendment works on top of the table and has to stay after it.
  pages::PageItemApplyAttributeTable(*list, pages::EngineRowAttributeTable());
  ReadbackLookAmend(*list);
  return list;
}

// The first tab with the id wins. The pointer goes into the tabs vector, so it must not be held
// while tabs are being added.
AdvState::Tab* TabOfForm(uint16_t formId) {
  for (AdvState::Tab& tab : Adv().tabs)
    if (tab.formId == formId) return &tab;
  return nullptr;
}
// Compares addresses, not ids: the tab entry points at the very descriptor its node owns, so equal
// form ids in two form sets cannot be mixed up here.
AdvState::Tab* TabOf(const ItemDescriptor& descriptor) {
  for (AdvState::Tab& tab : Adv().tabs)
    if (tab.descriptor == &descriptor) return &tab;
  return nullptr;
}

// The page paths of the back rows follow the favourites road.
void SyncPathCut() {
  // Hands a copy of the favourites state to the page path code. Call it after each change to
  // favouritesTabActive or backDepth, and before the list's texts are refreshed, or the paths are
  // made from the old state.
  pages::AdvancedPathCut() = {.favouritesTab = Adv().favouritesTabActive, .backDepth = Adv().backDepth};
}

// The tab a page belongs to remembers it; the climb through the parents is bounded by the number
// of pages, so a loop in the forms cannot hold it.
void TabRememberPage(uint16_t pageIndex) {
  AdvState& adv = Adv();
  // On the favourites road the page counts as the favourites tab's own, wherever its parents lie,
  // so the tab of its real branch keeps what it remembered.
  if (adv.favouritesTabActive) {
    if (AdvState::Tab* tab = TabOfForm(adv_form::kFavourites)) tab->rememberedPage = pageIndex;
    return;
  }
  const engine::FormsView& forms = engine::Forms();
  const PageRecord* page = forms.Page(pageIndex);
  // Climbs to the page just below the root or the main form. With the main form at 1, page 12
  // under 9 under 4 under 1 climbs 12, 9, 4 and stops, so the tab of page 4's form remembers page
  // 12.
  for (uint32_t steps = 0; page != nullptr && steps < forms.PageCount(); ++steps) {
    if (page->parentIndex == 0 || page->parentIndex == adv.mainFormPageIndex) break;
    const PageRecord* parent = forms.Page(page->parentIndex);
    if (parent == nullptr) break;
    page = parent;
  }
  if (page == nullptr) return;
  if (AdvState::Tab* tab = TabOfForm(page->formId)) tab->rememberedPage = pageIndex;
}

// There is at most one entry for a list, since AdvRowFocusEvent erases the old one before it adds
// the new.
const AdvState::RememberedRow* RememberedFor(const ItemDescriptor* list) {
  for (const AdvState::RememberedRow& row : Adv().rememberedRows)
    if (row.list == list) return &row;
  return nullptr;
}

// Matches the row by its control's ordinal and question id, so no row pointer is kept between
// showings. The list needs its widgets already: without a view the matching row gives null, and
// the caller falls back to the list's first focusable view.
toolkit::CView* FindRememberedRow(PageItem& list) {
  const AdvState::RememberedRow* remembered = RememberedFor(list.descriptor);
  PageItem* scroll = pages::PageItemFindVisibleList(list);
  if (remembered == nullptr || scroll == nullptr) return nullptr;
  for (const PageItemPtr& row : scroll->children) {
    const engine::ControlRecord* control = row->descriptor != nullptr ? row->descriptor->EngineControl() : nullptr;
    if (control == nullptr || control->scopeOrdinal != remembered->scopeOrdinal ||
        control->questionId != remembered->questionId)
      continue;
    toolkit::CView* view = row->View();
    return view != nullptr ? view->FindFocusableForward(view) : nullptr;
  }
  return nullptr;
}

// Accepts null, so callers can pass the result of a view search without testing it.
void Focus(toolkit::CView* view) {
  if (view != nullptr && App() != nullptr) App()->BroadcastSetFocus(view);
}

// Focuses a row's view and scrolls its list so that the row is in sight.
void FocusRow(toolkit::CView* row) {
  // The focus comes first because the message below scrolls to whatever has the focus, and the
  // deferred updates are flushed before that scroll. The row must not be null: its parents are
  // walked without a test.
  Focus(row);
  FlushDeferred();
  // Only the nearest ancestor with a controller gets the message; the walk stops there so that
  // outer containers are not asked to scroll too.
  for (toolkit::CView* up = row->Parent(); up != nullptr; up = up->Parent()) {
    if (toolkit::CViewController* controller = up->Controller()) {
      controller->OnMessage(pages::Code(pages::WidgetMessage::BringFocusIntoView));
      break;
    }
  }
}

// The request to restore the focus is good for one showing: it is cleared even when the remembered
// row is not found, and the focus then goes to the first focusable view of the list.
void FocusShownList(PageItem& list) {
  AdvState& adv = Adv();
  if (adv.restoreFocus) {
    adv.restoreFocus = false;
    if (toolkit::CView* row = FindRememberedRow(list)) {
      FocusRow(row);
      return;
    }
  }
  if (toolkit::CView* view = list.View()) Focus(view->FindFocusableForward(view));
}

// Puts the list on the screen as the current one, its controls made the first time.
void PresentList(PageItem& list, bool applyWholeFrame) {
  AdvState& adv = Adv();
  pages::PageItemRefreshTexts(list);
  // A list shown before gets its expanded rows in step with their lists' entries.
  if (list.View() != nullptr && list.descriptor != nullptr)
    pages::PageItemSyncControls(list, list.descriptor->pageIndex);
  // First showing: the widgets must exist before they can be bound, and they are described before
  // their values are set. Later showings keep these widgets and only sync them, above.
  if (list.View() == nullptr) {
    pages::PageItemCreateWidgets(list);
    pages::PageItemBindWidgets(list, pages::BindPass::Describe);
    pages::PageItemBindWidgets(list, pages::BindPass::Values);
  }
  // AdvShowPage updates the whole frame, a tab change only the list. Without a frame the list
  // alone is updated in either case.
  pages::PageItemApplyUpdates(applyWholeFrame && adv.root != nullptr ? *adv.root : list);
  // The update pass shows every list it touched: only this one stays.
  AdvHidePageLists();
  // When the list already on the screen is shown again, both pointers end up equal. AdvStartSlide
  // tests for this.
  adv.previousList = adv.currentList;
  adv.currentList = &list;
  if (toolkit::CView* view = list.View()) {
    view->SetVisible(true);
    view->BringToFront();
  }
  adv.currentFormId = list.descriptor != nullptr ? list.descriptor->formId : adv.currentFormId;
}

// What could not be built stays off the screen, and the trace says so.
void TraceNotBuilt() {
  engine::TraceDebugMessage(engine::trace_level::kError, "Vorn setup: a screen could not be built (%r)\n",
                            efi::status::kOutOfResources);
}

// The page's list, built on first use. A list that cannot be built (out of pool, as a rule)
// leaves the page before on the screen, and says so.
PageItem* ListOrBuild(uint16_t pageIndex) {
  // The range is half open, so it covers just this page. AdvBuildMenuLists reports nothing, hence
  // the second search; it also comes back empty for a page that Listed refuses.
  if (PageItem* list = AdvFindPageListById(pageIndex)) return list;
  AdvBuildMenuLists(pageIndex, pageIndex + 1u);
  PageItem* list = AdvFindPageListById(pageIndex);
  if (list == nullptr) TraceNotBuilt();
  return list;
}

// Counts the direct children of the scroll list, so a back row is included in the number the trace
// shows.
size_t RowCount(PageItem& list) {
  const PageItem* scroll = pages::PageItemFindVisibleList(list);
  return scroll != nullptr ? scroll->children.size() : 0;
}

// Names the form set too, since form ids repeat between the drivers' form sets.
void TracePageShown(uint16_t pageIndex, PageItem& list) {
  const engine::FormsView& forms = engine::Forms();
  const PageRecord* page = forms.Page(pageIndex);
  const engine::FormSetRecord* set = page != nullptr ? forms.FormSet(page->formSetIndex) : nullptr;
  if (page == nullptr || set == nullptr) return;
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: page of form %u of %g shown with %u rows\n",
                            unsigned(page->formId), set->guid, unsigned(RowCount(list)));
}

// The test of the node kind is what makes the cast valid. A list that was never shown has no
// widget yet and gives null, so it takes no part in a slide.
pages::CPageContainer* ContainerOf(PageItem* list) {
  if (list == nullptr || list->nodeKind != NodeKind::PageContainer) return nullptr;
  return static_cast<pages::CPageContainer*>(list->widget.get());
}

}  // namespace

// Held back only when all three hold: the form id, the boot manager's form set and no start page
// in the post flow. The post flow is read on each call, so the answer can change between calls.
bool AdvStartFormHeldBack(const PageRecord& page) {
  if (page.formId != kBootManagerForm) return false;
  const engine::FormSetRecord* set = engine::Forms().FormSet(page.formSetIndex);
  return set != nullptr && set->guid == kBootManagerFormSet && engine::EnginePostFlow().setupStartPage == 0;
}

// Goes over the pages twice: first to store the main form's page, which TabRememberPage uses as
// the top of its climb, then to make the tabs in page order. Needs the frame, since the tab bar is
// a part of it.
void AdvBuildTabs() {
  AdvState& adv = Adv();
  PageItem* bar = adv.root != nullptr ? pages::PageItemFindById(*adv.root, kTabBar) : nullptr;
  if (bar == nullptr) return;
  const engine::FormsView& forms = engine::Forms();
  for (uint32_t p = 0; p < forms.PageCount(); ++p) {
    const PageRecord* page = forms.Page(p);
    if (page != nullptr && page->hiiHandle != nullptr && page->formId == adv_form::kMain)
      adv.mainFormPageIndex = page->pageIndex;
  }
  // Stays 0 until the second pass reaches the main form, so a child of the main form is taken as a
  // tab only when its page comes after it.
  uint16_t mainIndex = 0;
  for (uint32_t p = 0; p < forms.PageCount(); ++p) {
    const PageRecord* page = forms.Page(p);
    // The setup data's own root (form 0) is no form of a driver.
    if (page == nullptr || page->hiiHandle == nullptr || page->formId == 0) continue;
    if (page->formId == adv_form::kMain) {
      mainIndex = page->pageIndex;
      continue;
    }
    // A tab needs a parent of 0 or the main form, and the hidden bit clear. With the main form at
    // 1, a page with parent 1 and flags 0x02 gets a tab; with parent 4, or with flags 0x03, it
    // does not.
    if ((page->parentIndex != 0 && page->parentIndex != mainIndex) || (page->flags & kHiddenPage) != 0) continue;
    PageItemPtr tab = Node(NodeKind::Submenu, kTab);
    tab->elementId = kTabElement;
    tab->valueType = ValueType::Text;
    tab->wantsCallback = true;
    ItemDescriptor& descriptor = tab->Own(ElementDescriptor(kTabRole));
    descriptor.pageIndex = page->pageIndex;
    descriptor.formId = page->formId;
    descriptor.payload->callback = AdvTabActivate;
    // The descriptor belongs to the tab's node, so its address stays good when the node moves into
    // the bar, for as long as the bar lives. A tab starts out remembering its own page.
    adv.tabs.push_back({&descriptor, page->formId, page->pageIndex, page->pageIndex});
    pages::PageItemAppendChild(*bar, std::move(tab));
  }
  pages::PageItemApplyAttributeTable(*bar, AdvFrameLook());
}

// Does nothing without a frame. The end is cut to the page count, and pages that already have a
// list are passed over, so ranges may overlap or be repeated without making a second list.
void AdvBuildMenuLists(uint32_t first, uint32_t end) {
  PageItem* area = PageArea();
  if (area == nullptr) return;
  const engine::FormsView& forms = engine::Forms();
  uint16_t mainIndex = 0;
  for (uint32_t p = first; p < end && p < forms.PageCount(); ++p) {
    const PageRecord* page = forms.Page(p);
    if (page == nullptr || !Listed(*page)) continue;
    if (page->formId == adv_form::kMain) {
      mainIndex = page->pageIndex;
      continue;
    }
    if (AdvFindPageListById(page->pageIndex) != nullptr) continue;
    pages::PageItemAppendChild(*area, BuildList(*page, mainIndex));
  }
}

// Finds only lists already built, and only page roots among the page area's children. The area
// owns the result.
PageItem* AdvFindPageListById(uint16_t pageIndex) {
  PageItem* area = PageArea();
  if (area == nullptr) return nullptr;
  for (const PageItemPtr& list : area->children) {
    if (list->descriptor != nullptr && list->descriptor->subKind == SubKind::EnginePageRoot &&
        list->descriptor->pageIndex == pageIndex && engine::Forms().Page(pageIndex) != nullptr)
      return list.get();
  }
  return nullptr;
}

// Form ids can repeat between form sets; the list built first is the one returned. Nothing is
// built on a miss.
PageItem* AdvFindPageListByFormId(uint16_t formId) {
  PageItem* area = PageArea();
  if (area == nullptr) return nullptr;
  for (const PageItemPtr& list : area->children)
    if (list->descriptor != nullptr && list->descriptor->formId == formId) return list.get();
  return nullptr;
}

// Changes visibility only. The lists, their widgets and currentList stay as they are, and lists
// without a view are skipped.
void AdvHidePageLists() {
  if (PageItem* area = PageArea()) {
    for (const PageItemPtr& list : area->children)
      if (toolkit::CView* view = list->View()) view->SetVisible(false);
  }
}

void AdvShowPage(uint16_t pageIndex) {
  AdvState& adv = Adv();
  AdvStopSlide();
  PageItem* list = ListOrBuild(pageIndex);
  // Returns before the depth is counted and before any list is hidden, so the page on the screen
  // remains when there is no list to show.
  if (list == nullptr) return;
  // The depth counts the pages entered from the favourites page. Entering a page and then one
  // below it gives 0, 1, 2; two steps back give 1, 0. It is never taken below 0.
  if (adv.favouritesTabActive) {
    if (!adv.navigatingBack)
      ++adv.backDepth;
    else if (adv.backDepth > 0)
      --adv.backDepth;
  }
  // The flag holds for one showing only; left set, the next page entered would be counted as a
  // step back.
  adv.navigatingBack = false;
  SyncPathCut();
  AdvHidePageLists();
  TabRememberPage(pageIndex);
  pages::Gui().mainFocus = list->descriptor;
  engine::EngineCurrentPageIndex() = pageIndex;
  PresentList(*list, true);
  // Comes after PresentList because the focus needs the views that are made there.
  FocusShownList(*list);
  TracePageShown(pageIndex, *list);
}

// Searches the current list only, so the question's page has to be shown first. The first matching
// row decides: if it has nothing focusable, the answer is false and the search does not go on.
bool AdvFocusQuestion(const engine::ControlRecord& question) {
  PageItem* list = Adv().currentList;
  PageItem* scroll = list != nullptr ? pages::PageItemFindVisibleList(*list) : nullptr;
  if (scroll == nullptr) return false;
  for (const PageItemPtr& row : scroll->children) {
    const engine::ControlRecord* control = row->descriptor != nullptr ? row->descriptor->EngineControl() : nullptr;
    if (control == nullptr || control->pageIndex != question.pageIndex ||
        control->scopeOrdinal != question.scopeOrdinal || control->reserved3 != question.reserved3)
      continue;
    toolkit::CView* view = row->View();
    toolkit::CView* focusable = view != nullptr ? view->FindFocusableForward(view) : nullptr;
    if (focusable == nullptr) return false;
    FocusRow(focusable);
    return true;
  }
  return false;
}

void AdvTabActivate(ItemDescriptor& descriptor, const PageEvent&) {
  AdvState& adv = Adv();
  AdvState::Tab* tab = TabOf(descriptor);
  if (tab == nullptr) return;
  // The favourites tab starts a road of its own: pages entered from it are counted, so that going
  // back returns to it. A changed pinned list shows the favourites page itself again.
  const bool favourites = tab->formId == adv_form::kFavourites;
  adv.favouritesTabActive = favourites;
  // The depth is reset together with the remembered page, because the favourites page itself is
  // level 0 of the road.
  if (favourites && Pinned().dirty) {
    adv.backDepth = 0;
    tab->rememberedPage = tab->pageIndex;
  }
  SyncPathCut();
  // Taken before PresentList overwrites currentFormId; the slide below is decided by comparing the
  // two.
  const uint16_t formBefore = adv.currentFormId;
  PageItem* list = ListOrBuild(tab->rememberedPage);
  if (list == nullptr) return;
  // The pinned rows are filled only when the favourites page itself is about to be shown, not a
  // page entered from it, and before PresentList so that the rows get their widgets and updates
  // there.
  if (favourites && tab->rememberedPage == tab->pageIndex) PinnedFillRows(*list);
  AdvStopSlide();
  AdvHidePageLists();
  pages::Gui().mainFocus = &descriptor;
  engine::EngineCurrentPageIndex() = tab->rememberedPage;
  PresentList(*list, false);
  // During AdvFocusTab the focus is meant to stay on the tab, so an activation arriving then swaps
  // the list without moving the focus into it and without a slide. Activating the tab of the form
  // already shown does not slide either.
  if (!adv.tabFocusing) FocusShownList(*list);
  if (PageSlideEnabled() && !adv.tabFocusing && adv.currentFormId != formBefore) AdvStartSlide();
  adv.focusItem = &descriptor;
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: tab of form %u shown with %u rows\n",
                            unsigned(adv.currentFormId), unsigned(RowCount(*list)));
}

bool AdvFavouritesBack() {
  AdvState& adv = Adv();
  const PageRecord* page = adv.currentList != nullptr && adv.currentList->descriptor != nullptr
                               ? engine::Forms().Page(adv.currentList->descriptor->pageIndex)
                               : nullptr;
  AdvState::Tab* favourites = TabOfForm(adv_form::kFavourites);
  // At depth 1 the page was entered straight from the favourites page. The flag makes AdvShowPage
  // count down, so the depth goes from 1 to 0.
  if (adv.favouritesTabActive && adv.backDepth == 1 && favourites != nullptr) {
    adv.navigatingBack = true;
    AdvShowPage(favourites->pageIndex);
    return true;
  }
  // Back to the parent page: a step back on the favourites road as well.
  if (page != nullptr && page->parentIndex > 1) adv.navigatingBack = true;
  return false;
}

// Normally goes to the parent page. A page 9 under page 4 that was entered from the favourites
// goes back to the favourites page at depth 1, not to page 4; from a deeper page the parent is
// right again.
void AdvBackRowActivate(ItemDescriptor& descriptor, const PageEvent&) {
  AdvState& adv = Adv();
  adv.navigatingBack = true;
  const PageRecord* page = engine::Forms().Page(descriptor.pageIndex);
  uint16_t target = page != nullptr ? page->parentIndex : 0;
  if (adv.favouritesTabActive && adv.backDepth == 1) {
    if (AdvState::Tab* favourites = TabOfForm(adv_form::kFavourites)) target = favourites->pageIndex;
  }
  AdvShowPage(target);
}

void AdvRowFocusEvent(ItemDescriptor& descriptor, const PageEvent& event) {
  AdvState& adv = Adv();
  if (descriptor.itemClass != ItemClass::EngineControl || descriptor.control == nullptr) return;
  const engine::ControlRecord& control = *descriptor.control;
  std::u16string help;
  // With the event's detail set, the help stays empty, which clears the help line, and the
  // remembered row is left as it was. Otherwise the row's help is fetched, or an empty text if the
  // string is not found.
  if (!event.detail) {
    help = engine::HiiStringGet(control.hiiHandle, control.helpToken).value_or(std::u16string());
    const ItemDescriptor* list = adv.currentList != nullptr ? adv.currentList->descriptor : nullptr;
    auto& rows = adv.rememberedRows;
    // The old entry goes before the new one is added, so the vector holds one entry per list and
    // does not grow with each move of the focus.
    std::erase_if(rows, [&](const AdvState::RememberedRow& row) { return row.list == list; });
    rows.push_back({list, control.scopeOrdinal, control.questionId});
  }
  (void)HiiSetStringText(engine::EnginePackage(), strings::kHelpLine, help);
  // The text was changed in the string package, so the element has to be told to take its label
  // again. Only this element is updated, not the frame.
  if (PageItem* line = adv.root != nullptr ? pages::PageItemFindById(*adv.root, kHelpLine) : nullptr) {
    line->RaiseUpdate(pages::PendingUpdate::Label);
    pages::PageItemApplyUpdates(*line);
  }
}

// Reads back the string that AdvRowFocusEvent stored; empty when there is none.
std::u16string AdvHelpText() {
  return engine::HiiStringGet(engine::EnginePackage(), strings::kHelpLine).value_or(std::u16string());
}

void AdvFocusTab(uint16_t formId) {
  AdvState& adv = Adv();
  // Stays set through the flush, so that handlers run by the focus change or by deferred updates
  // still see it in AdvTabActivate. It is cleared at the end even when the form has no tab.
  adv.tabFocusing = true;
  if (AdvState::Tab* tab = TabOfForm(formId)) {
    PageItem* node = adv.root != nullptr ? pages::PageItemFindByDescriptor(tab->descriptor, *adv.root) : nullptr;
    if (node != nullptr) Focus(node->View());
    FlushDeferred();
  }
  adv.tabFocusing = false;
}

void AdvStopSlide() {
  // A slide that is cut short ends where it would have ended.
  for (PageItem* list : {Adv().previousList, Adv().currentList}) {
    if (pages::CPageContainer* container = ContainerOf(list)) container->SetFadeOut(false);
  }
}

void AdvStartSlide() {
  AdvState& adv = Adv();
  // The outgoing list fades only when it is another one than the incoming; otherwise the list
  // being shown would be told to fade out.
  if (pages::CPageContainer* previous = ContainerOf(adv.previousList);
      previous != nullptr && previous != ContainerOf(adv.currentList)) {
    previous->SetFadeOut(true);
    previous->StartSlide();
  }
  if (pages::CPageContainer* current = ContainerOf(adv.currentList)) current->StartSlide();
  if (App() != nullptr) App()->RequestNotify(toolkit::NotifyKind::kAnimation);
}

void AdvModeInit() {
  AdvState& adv = Adv();
  adv.previousList = adv.currentList = nullptr;
  // The tab bar and the page area are parts of the frame, so nothing below can be built without
  // it.
  if (!AdvBuildFrame()) return;
  AdvBuildTabs();
  (void)AdvBuildFaqPopup();
  AdvBuildInfoPanel();
  // The start form may also be among the pre-built ones; the second request finds the list and
  // does nothing. The main form is asked for like the others but gets no list, and ids without a
  // page are skipped.
  std::vector<uint16_t> forms{adv_form::kMain, pages::AdvStartFormId()};
  forms.insert(forms.end(), std::begin(kPrebuiltForms), std::end(kPrebuiltForms));
  for (uint16_t formId : forms) {
    if (const PageRecord* page = pages::FindSetupFormById(formId))
      AdvBuildMenuLists(page->pageIndex, page->pageIndex + 1u);
  }
  adv.backDepth = 0;
  adv.navigatingBack = false;
  SyncPathCut();
  AdvFormsSyncStart();
}

void AdvModeShow(uint16_t startFormId) {
  AdvState& adv = Adv();
  if (adv.root == nullptr) return TraceNotBuilt();
  pages::Gui().mainPage = adv.root.get();
  pages::PageItemShow(adv.root.get(), nullptr);
  AdvState::Tab* tab = TabOfForm(startFormId);
  // A start form without a tab falls back to the first tab. Only an empty tab bar leaves nothing
  // to show.
  if (tab == nullptr && !adv.tabs.empty()) tab = &adv.tabs.front();
  if (tab == nullptr) return TraceNotBuilt();
  // The focus is put on the tab first. The activation then runs with tabFocusing cleared, so it
  // shows the tab's page and moves the focus on into the list.
  AdvFocusTab(tab->formId);
  AdvTabActivate(*tab->descriptor, PageEvent::Of(pages::EventCode::Activate));
  // Repeated here because AdvTabActivate returns before setting them when the list cannot be
  // built.
  adv.focusItem = tab->descriptor;
  pages::Gui().mainFocus = tab->descriptor;
}

AdvState& Adv() {
  // The state is on the heap behind a static reference, so no destructor runs for it at exit.
  // AdvModeRelease empties it and the object can be used again.
  static AdvState& state = *new AdvState;  // released by the front end, never at exit
  return state;
}

void AdvModeRelease() {
  // The forms sync is stopped before the trees go. For each tree the page walks forget it and its
  // widgets are dropped while its nodes still exist; only then are the nodes freed.
  AdvFormsSyncStop();
  AdvState& adv = Adv();
  for (PageItemPtr* tree : {&adv.faqPopup, &adv.root}) {
    if (*tree == nullptr) continue;
    pages::PageWalksForget(**tree);
    pages::PageItemDropWidgets(**tree);
    tree->reset();
  }
  // The tabs, the remembered rows and the list pointers refer to nodes and descriptors just freed,
  // so the whole state is replaced. The path cut is then synced to the cleared values.
  adv = AdvState{};
  SyncPathCut();
}

}  // namespace vorn::features
