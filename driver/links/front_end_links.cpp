#include "driver/links/front_end_links.h"

#include "core/boot/option_lists.h"
#include "core/post/post_links.h"
#include "forms/browser/form_browser.h"
#include "forms/browser/form_display.h"
#include "forms/text/browser_links.h"
#include "pages/bridge/engine_rows.h"
#include "pages/events/special_action.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_setup_main.h"

namespace vorn::driver {
namespace {

void Call(void (*action)()) {
  if (action != nullptr) action();
}

// A text page's special control runs the graphical pages' keyed actions: one table for both.
void KeyedActionRun(uint8_t id) {
  for (const pages::GuiAction& action : pages::GuiActionTable()) {
    if (action.id != id) continue;
    Call(pages::FrontLinks().*action.handler);
    return;
  }
}

}  // namespace

void FrontEndLinksInstall() {
  engine::FormDisplayLinks& display = engine::EngineDisplayLinks();
  display.setupMain = pages::GuiSetupMain;
  display.setVideoMode = pages::SetGuiVideoModeLocated;
  display.navigateBack = [] { (void)pages::GuiNavigateBack(); };
  // A driver's RESET, SUBMIT and EXIT requests ask as the exit actions do.
  display.confirmResetWithoutSaving = [] { Call(pages::FrontLinks().confirmResetWithoutSaving); };
  display.confirmSaveAndExit = [] { Call(pages::FrontLinks().confirmSaveAndExit); };
  display.confirmExitWithoutSaving = [] { Call(pages::FrontLinks().confirmExitWithoutSaving); };
  engine::EnginePostLinks().formDisplayRun = engine::FormDisplayRun;
  // The language list, the language choices and the POST language key read it.
  engine::EnginePostLinks().languageListBuild = engine::LanguageListBuild;
  engine::ui::EngineTextBrowserLinks().keyedAction = KeyedActionRun;
}

}  // namespace vorn::driver
