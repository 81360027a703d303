#include "driver/links/front_end_links.h"

#include "core/post/post_links.h"
#include "forms/browser/form_browser.h"
#include "forms/browser/form_display.h"
#include "pages/bridge/engine_rows.h"
#include "pages/front/gui_setup_main.h"

namespace vorn::driver {

void FrontEndLinksInstall() {
  engine::FormDisplayLinks& display = engine::EngineDisplayLinks();
  display.setupMain = pages::GuiSetupMain;
  display.setVideoMode = pages::SetGuiVideoModeLocated;
  display.navigateBack = [] { (void)pages::GuiNavigateBack(); };
  engine::EnginePostLinks().formDisplayRun = engine::FormDisplayRun;
}

}  // namespace vorn::driver
