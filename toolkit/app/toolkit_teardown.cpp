#include "toolkit/app/toolkit_teardown.h"

#include "toolkit/animation/animation_manager.h"
#include "toolkit/animation/clock.h"
#include "toolkit/animation/deferred_update.h"
#include "toolkit/app/application.h"
#include "toolkit/compositor/screen_surface.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/image/image_cache.h"
#include "toolkit/input/pointer_dispatcher.h"
#include "toolkit/text/font_table.h"
#include "toolkit/view/default_view_controller.h"
#include "toolkit/view/view_timer_service.h"

namespace vorn::toolkit {

void ToolkitTeardown() {
  // Input first: it only remembers views.
  CPointerDispatcher::Reset();
  // The view tree: its controls give back their timers, animations, updates and drag entries.
  CDefaultViewController::Reset();
  CViewTimerService::Reset();
  CWindowManager::Reset();
  CScreenSurface::Reset();
  CAnimationManager::Reset();
  CDeferredUpdateList::Reset();
  // The pictures of the views that just went, and those no view showed.
  CImageCache::Reset();
  CFontTable::Reset();
  // Last: everything above unregisters from it.
  CApplication::Reset();
  ForgetClockCalibration();
}

}  // namespace vorn::toolkit
