// The setup driver's entry: the driver's hook table and the front end's links go in before anything
// can run a hook or enter setup, then the engine starts.
#include "core/entry/engine_entry.h"
#include "driver/hooks/driver_hooks.h"
#include "driver/links/advanced_links.h"
#include "driver/links/dashboard_links.h"
#include "driver/links/dialog_links.h"
#include "driver/links/front_end_links.h"
#include "driver/links/net_links.h"
#include "driver/links/pointer_overlay_links.h"
#include "driver/links/usb_links.h"
#include "driver/net_fetch_check.h"
#include "driver/pppoe_check.h"
#include "netupdate/ppp/pppoe_protocol.h"
#include "platform/runtime/image_main.h"
#include "platform/runtime/stack_gauge.h"

efi::Status VornDriverMain(efi::Handle image, efi::SystemTable* system) {
  // First, so that the stack painted lies below every frame the driver makes later.
  vorn::runtime::StackGaugeArm();
  vorn::engine::InstallHookTable(vorn::driver::DriverHookTable());
  vorn::driver::FrontEndLinksInstall();
  vorn::driver::AdvancedLinksInstall();
  vorn::driver::DashboardLinksInstall();
  vorn::driver::DialogLinksInstall();
  vorn::driver::UsbLinksInstall();
  vorn::driver::NetLinksInstall();
  vorn::driver::PointerOverlayLinksInstall();
  vorn::ppp::EnablePppoeClient();
  vorn::driver::RunNetFetchCheckIfAsked(image);
  vorn::driver::RunPppoeCheckIfAsked(image);
  return vorn::engine::EngineEntry(image, system);
}
