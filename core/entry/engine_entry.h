// The engine's start when the driver is loaded, and the matching teardown. The entry sets up what
// must exist before the platform asks for the POST flow; nothing is drawn or booted here.
#pragma once

#include "platform/uefi/system_table.h"

namespace vorn::engine {

// Registers the driver's strings, finds the HII protocols and the setup data, and readies the
// engine. Fails with the first step that cannot go on; without usable setup data the engine is
// torn down first.
efi::Status EngineEntry(efi::Handle image, efi::SystemTable* system);

// Lets the parsed forms go (their refresh events closed, their drivers told the forms close) with
// the working cache and the cached language, and leaves the console cleared; returns `status`
// unchanged, so that a failing caller can return its result. Harmless when repeated. What the
// boot and a later setup need (the form logic, the boot tables, the engine's protocols) stays.
efi::Status EngineTeardown(efi::Status status);

// Everything the engine holds, for a driver that is done for good: the teardown and the rest.
void EngineRelease();

}  // namespace vorn::engine
