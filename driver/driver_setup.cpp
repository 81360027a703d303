#include "driver/driver_setup.h"

#include "core/entry/engine_entry.h"
#include "driver/hooks/driver_hooks.h"
#include "driver/links/advanced_links.h"
#include "driver/links/dashboard_links.h"
#include "driver/links/dialog_links.h"
#include "driver/links/front_end_links.h"
#include "driver/links/net_links.h"
#include "driver/links/pointer_overlay_links.h"
#include "driver/links/usb_links.h"
#include "netupdate/ppp/pppoe_protocol.h"
#include "platform/runtime/stack_gauge.h"

namespace vorn::driver {

void PrepareSetupDriver() {
  // First, so that the stack painted lies below every frame the driver makes later.
  runtime::StackGaugeArm();
  engine::InstallHookTable(DriverHookTable());
  FrontEndLinksInstall();
  AdvancedLinksInstall();
  DashboardLinksInstall();
  DialogLinksInstall();
  UsbLinksInstall();
  NetLinksInstall();
  PointerOverlayLinksInstall();
  ppp::EnablePppoeClient();
}

}  // namespace vorn::driver
