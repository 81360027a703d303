#include "driver/links/front_end_links.h"

#include "core/post/post_links.h"
#include "forms/browser/form_browser.h"
#include "forms/browser/form_display.h"
#include "pages/bridge/engine_rows.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_setup_main.h"

namespace vorn::driver {
namespace {

void Call(void (*action)()) {
  if (action != nullptr) action();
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
}

}  // namespace vorn::driver
