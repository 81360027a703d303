// The setup driver of the network test image: before the engine starts, it runs the client checks
// the QEMU tests ask for by variable. The shipped driver has no such road.
#include "core/entry/engine_entry.h"
#include "driver/driver_setup.h"
#include "platform/runtime/image_main.h"
#include "tests/firmware-images/netcheck/net_fetch_check.h"
#include "tests/firmware-images/netcheck/pppoe_check.h"

efi::Status VornDriverMain(efi::Handle image, efi::SystemTable* system) {
  vorn::driver::PrepareSetupDriver();
  vorn::netcheck::RunNetFetchCheckIfAsked(image);
  vorn::netcheck::RunPppoeCheckIfAsked(image);
  return vorn::engine::EngineEntry(image, system);
}
