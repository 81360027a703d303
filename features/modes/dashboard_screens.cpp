/*
 * Connects the dashboard, front page, boot menu and pinned items to the front end and the exit
 * code through tables of function pointers. DashboardLinksFill installs the functions; the front
 * end's prepare link then builds the trees, and the remaining links show, refresh or save them.
 * DashboardScreensRelease drops what these screens keep.
 */
#include "features/modes/dashboard_screens.h"

#include "features/board/board_info.h"
#include "features/dialogs/boot_menu_popup.h"
#include "features/dialogs/date_time_dialog.h"
#include "features/exit/exit_actions.h"
#include "features/modes/dashboard.h"
#include "features/modes/front_page.h"
#include "features/modes/pinned_editor.h"
#include "features/modes/pinned_items.h"
#include "pages/tree/node_data.h"

namespace vorn::features {
namespace {

void (*&PreparedBefore())() {
  static void (*prepare)() = nullptr;
  return prepare;
}

void Prepare() {
  if (void (*before)() = PreparedBefore()) before();
  DashboardInit();
  FpBuildFrontPage();
  FpBuildBootOrderPopup();
  FpBuildBbsMenu();
  PinnedLoad();
  PinnedBuildEditor();
}

pages::PageItem* Root() { return Dash().root.get(); }

// The screens beside the mode roots that keep their trees between shows: the front page and its
// two pages, and the pinned items' editor.
void OtherRootsRefresh() {
  const FrontPageState& front = FrontPage();
  // A screen that has not been built, or was released, has a null root and is skipped.
  for (pages::PageItem* root :
       {front.frontPage.get(), front.bootOrderPopup.get(), front.bbsMenu.get(), PinnedEditorRoot()}) {
    if (root != nullptr) pages::PageItemRefreshTexts(*root);
  }
}

// Loaded defaults: the boot list and the dial follow the values now in the cache.
void DefaultsLoaded() {
  // Defaults can be loaded before the tree exists; there is then nothing on screen to bring up to
  // date.
  if (Dash().root == nullptr) return;
  DashboardShow();
}

}  // namespace

void DashboardLinksFill(pages::FrontEndLinks& links) {
  // Keeps an earlier prepare function so that Prepare can run it first. Without the comparison, a
  // second fill would store Prepare as its own predecessor and it would call itself without end.
  if (links.screensPrepare != Prepare) PreparedBefore() = links.screensPrepare;
  links.screensPrepare = Prepare;
  links.jxRoot = Root;
  links.jxModeShowPage = DashboardShow;
  links.jxFanChartRefresh = DashboardFanChartRefresh;
  links.jxModeToggleKey = DashboardToggleKey;
  links.jxModeInfoTick = DashboardInfoTick;
  links.pinnedHotKey = PinnedHotKey;
  SetBootMenuOpener(BootMenuOpen);
  ExitNeighbours& neighbours = EngineExitNeighbours();
  neighbours.dashboardTakeOver = DashboardTakeOver;
  neighbours.dashboardDefaultsLoaded = DefaultsLoaded;
  neighbours.overclockModeRefresh = OcModeSnapshot;
  neighbours.frontPageLayoutSave = FpLayoutSave;
  neighbours.frontPageShow = FpShowFrontPage;
  neighbours.bootOrderPageShow = FpShowBootOrderPopup;
  neighbours.bbsMenuPageShow = FpShowBbsMenu;
  neighbours.leaveCleanup = GuiLeaveCleanup;
  neighbours.favouritesSave = PinnedSave;
  neighbours.otherRootsRefresh = OtherRootsRefresh;
}

void DashboardScreensRelease() {
  BootMenuRelease();
  FrontPageRelease();
  PinnedEditorRelease();
  PinnedRelease();
  DashboardRelease();
}

}  // namespace vorn::features
