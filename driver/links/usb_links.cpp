#include "driver/links/usb_links.h"

#include "features/usb/flash_page.h"
#include "features/usb/oc_profile_page.h"
#include "features/usb/screen_capture.h"
#include "pages/front/front_links.h"

namespace vorn::driver {
namespace {

// The release of the screens linked in before these; they go after the USB screens.
void (*&ReleasedAfter())() {
  static void (*release)() = nullptr;
  return release;
}

void ReleaseUsbThenOthers() {
  features::ScreenCaptureRelease();
  features::OcProfileRelease();
  features::JxFlashRelease();
  if (void (*after)() = ReleasedAfter()) after();
}

}  // namespace

void UsbLinksInstall() {
  pages::FrontEndLinks& links = pages::FrontLinks();
  links.jxFlashRun = [] { (void)features::JxFlashRun(); };
  links.flashUpdateRun = features::JxFlashRun;
  links.flashBootMode = features::JxFlashBootMode;
  links.screenCaptureKey = features::ScreenCaptureKey;
  if (links.screensRelease != ReleaseUsbThenOthers) ReleasedAfter() = links.screensRelease;
  links.screensRelease = ReleaseUsbThenOthers;
}

}  // namespace vorn::driver
