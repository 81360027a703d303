// The setup driver's entry: the driver is readied, then the engine starts.
#include "core/entry/engine_entry.h"
#include "driver/driver_setup.h"
#include "platform/runtime/image_main.h"

efi::Status VornDriverMain(efi::Handle image, efi::SystemTable* system) {
  vorn::driver::PrepareSetupDriver();
  return vorn::engine::EngineEntry(image, system);
}
