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

}  // namespace

void ShowEnginePage(PageItem& list, uint32_t pageIndex) {
  Gui().mainPage = &list;
  engine::EngineCurrentPageIndex() = pageIndex;
  Gui().mainFocus = list.descriptor;
  if (!list.children.empty()) PageItemRefreshRows(*list.children.front(), true);
  PageItemSyncControls(list, pageIndex);
  PageItemShow(&list, Gui().mainFocus);
}

efi::Status GuiNavigateBack() {
  const FrontEndLinks& links = FrontLinks();
  if (links.advShowPage == nullptr) return status::kUnsupported;
  const engine::PageRecord* page = engine::Forms().Page(engine::EngineCurrentPageIndex());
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
