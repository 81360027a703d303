#include "driver/links/pointer_overlay_links.h"

#include "features/board/pointer_overlay.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_pointer.h"
#include "pages/tree/page_walks.h"
#include "pages/widgets/controls/control_services.h"

namespace vorn::driver {
namespace {

// The release of the screens linked in before the overlay; the overlay goes after them.
void (*&ReleasedBefore())() {
  static void (*release)() = nullptr;
  return release;
}

void ReleaseScreensAndOverlay() {
  if (void (*before)() = ReleasedBefore()) before();
  features::PointerOverlayRelease();
}

}  // namespace

void PointerOverlayLinksInstall() {
  pages::ControlServices& services = pages::Services();
  services.pointerSetMode = [](pages::TextEntryKind kind) { (void)features::PointerSetMode(kind); };
  services.pointerRestoreMode = features::PointerRestoreMode;
  services.keyboardPanelPressed = features::PointerOverlayPanelPressed;
  pages::GuiPointerSetHitTest(features::PointerHitTest);
  pages::SetPageShowObserver(features::PointerOverlayPageShown);
  pages::FrontEndLinks& links = pages::FrontLinks();
  if (links.screensRelease != ReleaseScreensAndOverlay) ReleasedBefore() = links.screensRelease;
  links.screensRelease = ReleaseScreensAndOverlay;
}

}  // namespace vorn::driver
