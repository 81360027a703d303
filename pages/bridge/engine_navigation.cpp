#include "forms/records/form_tables.h"
#include "pages/bridge/engine_rows.h"
#include "pages/bridge/special_rows.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_state.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_walks.h"
#include "resources/string_tokens.h"

namespace vorn::pages {
namespace {

// A page's parent when it is the top of the setup's pages.
constexpr uint16_t kTopPage = 1;

// A page's own form tabs: the child standing for the page's form takes the focus when it is shown.
constexpr NodeId kFormTabs{0x1003};

const ItemDescriptor* FormTabOf(PageItem& list, uint32_t pageIndex) {
  const engine::PageRecord* page = engine::Forms().Page(pageIndex);
  PageItem* tabs = page != nullptr ? PageItemFindById(list, kFormTabs) : nullptr;
  if (tabs == nullptr) return nullptr;
  for (const PageItemPtr& tab : tabs->children) {
    if (tab->descriptor != nullptr && tab->descriptor->formId == page->formId) return tab->descriptor;
  }
  return nullptr;
}

}  // namespace

void ShowEnginePage(PageItem& list, uint32_t pageIndex) {
  Gui().mainPage = &list;
  engine::EngineCurrentPageIndex() = pageIndex;
  Gui().mainFocus = list.descriptor;
  if (!list.children.empty()) PageItemRefreshRows(*list.children.front(), true);
  PageItemSyncControls(list, pageIndex);
  if (const ItemDescriptor* tab = FormTabOf(list, pageIndex)) Gui().mainFocus = tab;
  PageItemShow(&list, Gui().mainFocus);
}

efi::Status GuiNavigateBack() {
  const FrontEndLinks& links = FrontLinks();
  if (links.advShowPage == nullptr) return status::kUnsupported;
  // A page list of the engine's current page must be open (the Advanced mode's current list, or
  // the page a driver's own form run shows); without one there is nothing to leave.
  const uint32_t current = engine::EngineCurrentPageIndex();
  const auto listsCurrent = [current](const PageItem* list) {
    return list != nullptr && list->descriptor != nullptr && list->descriptor->pageIndex == current;
  };
  if (!listsCurrent(links.advCurrentList != nullptr ? links.advCurrentList() : nullptr) &&
      !listsCurrent(Gui().mainPage))
    return status::kUnsupported;
  const engine::PageRecord* page = engine::Forms().Page(current);
  if (page == nullptr) return status::kUnsupported;
  if (page->parentIndex > kTopPage) {
    links.advShowPage(page->parentIndex);
    return status::kUnsupported;
  }
  if (links.confirmBoxOpen == nullptr) return status::kUnsupported;
  links.confirmBoxOpen({strings::kExitWithoutSaving, strings::kExitWithoutSavingQuestion},
                       ConfirmKind::BackExitWithoutSaving);
  return status::kSuccess;
}

}  // namespace vorn::pages
