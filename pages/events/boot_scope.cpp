#include "pages/events/boot_scope.h"

#include "core/post/graphics_output.h"
#include "pages/front/gui_pointer.h"
#include "pages/front/gui_state.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_walks.h"
#include "toolkit/compositor/screen_surface.h"

namespace vorn::pages {

BootScope::BootScope() {
  toolkit::CScreenSurface& surface = toolkit::CScreenSurface::Instance();
  remembered_ = {surface.ScreenWidth(), surface.ScreenHeight()};
  surface.Capture();
  GuiPointerHide();
}

BootScope::~BootScope() {
  GuiPointerShow();
  engine::GopSetNearestMode(remembered_.first, remembered_.second);
  toolkit::CScreenSurface::Instance().FlushAll();
  if (PageItem* main = Gui().mainPage) {
    PageItemRefreshTexts(*main);
    PageItemApplyUpdates(*main);
  }
  PageItemShow(Gui().mainPage, Gui().mainFocus);
}

}  // namespace vorn::pages
