// The board's side of the boot manager: what runs at every power-on before the setup driver takes
// over the way to boot.
#pragma once

#include "platform/base/bytes.h"
#include "platform/base/result.h"

namespace vorn::board {

// The firmware arms a watchdog before it starts a boot application; the board stops it.
Result<void> StopWatchdog();

// Connects every controller recursively, so that consoles, disks and the network are there.
void ConnectAllControllers();

// Hands a firmware volume to the DXE services and dispatches the drivers in it. The volume is
// copied into pages of its own first: the DXE core keeps using it after the board has gone.
Result<void> DispatchVolume(Bytes volume);

// True once the setup driver has published its POST services.
bool PostServicesPresent();

// Runs the setup driver's POST wait and boot. It returns only when nothing booted (or setup was
// left without a boot), with the status the POST services give.
Result<void> HandPostOver();

}  // namespace vorn::board
