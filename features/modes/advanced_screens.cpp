#include "features/modes/advanced_screens.h"

#include "features/board/board_info.h"
#include "features/board/fan_page.h"
#include "features/board/setup_services.h"
#include "features/exit/exit_actions.h"
#include "features/modes/advanced_mode.h"
#include "features/modes/change_log.h"
#include "features/modes/readback_rows.h"

namespace vorn::features {
namespace {

void Prepare() {
  BoardInfoInit();
  ChangeLogTakeSnapshot();
  AdvModeInit();
}

pages::PageItem* Root() { return Adv().root.get(); }
pages::PageItem* CurrentList() { return Adv().currentList; }
uint16_t CurrentFormId() { return Adv().currentFormId; }
const pages::ItemDescriptor* FocusItem() { return Adv().focusItem; }

}  // namespace

void AdvancedLinksFill(pages::FrontEndLinks& links) {
  links.screensPrepare = Prepare;
  links.screensShow = AdvModeShow;
  links.advShowPage = AdvShowPage;
  links.advFavouritesBack = AdvFavouritesBack;
  links.rootTextsRefresh = RefreshRootPageTexts;
  links.advFocusItem = FocusItem;
  links.advRoot = Root;
  links.advCurrentList = CurrentList;
  links.advCurrentFormId = CurrentFormId;
  links.advInfoTick = AdvInfoTick;
  links.showSaveSummary = ChangeLogBuildSummary;
  links.fanPageHotKey = FanPageHotKey;
  links.readbackBoxText = ReadbackBoxText;
}

void AdvancedScreensRelease() {
  FanPageRelease();
  AdvModeRelease();
  ChangeLogRelease();
  BoardInfoRelease();
  SetupServicesRelease();
}

}  // namespace vorn::features
