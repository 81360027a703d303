// The boot-device health repair: when no image can be loaded from a device, its driver is asked
// through Driver Health whether it needs a repair, the repair is run, and the caller tries once more.
#pragma once

#include "platform/base/result.h"
#include "platform/uefi/protocols/device_path.h"

namespace vorn::engine {

// Success when the device's driver reports it healthy, after a repair when one was required.
Result<void> BootDeviceHealthRepair(const efi::DevicePathProtocol* path);

// True when a driver with Driver Health has `target` open, as agent or controller, directly or
// through the agents that opened protocols of its agents.
bool DriverHealthManagesHandle(efi::Handle target);
// True when some protocol of `handle` is open by driver or child controller for `target`, or for
// an agent of which that holds, and so on along the chain of agents. A cycle of agents ends the walk.
bool HandleOpenedByChain(efi::Handle handle, efi::Handle target);

}  // namespace vorn::engine
