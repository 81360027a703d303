// The setup services protocol: the table of ten members that board drivers call while setup runs
// (variables through the engine's cache, a message or text-entry box in the front end's style,
// the standard defaults, the overclocking-profile page). Installed on the driver's image handle
// when the front end has prepared setup, and announced by the ready signal.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/bytes.h"
#include "platform/uefi/protocols/setup_services.h"

namespace vorn::features {

// The hook handler of HOOK_SETUP_SERVICES_INIT: installs the table (a refused second
// installation is ignored) and signals the ready GUID.
void SetupServicesInstall();
// The table the driver hands out (its members may be called directly).
efi::SetupServicesProtocol& SetupServices();

// FindVariable for this driver's own code: the live working-cache bytes of the named variable.
std::optional<MutableBytes> SetupFindVariable(std::u16string_view name, const efi::Guid& guid);

// The profile codec of the latest LaunchOcProfile call, or null.
efi::OcProfileCallback SetupOcProfileCallback();
// Forgets what the members keep (the variable-list copy, the codec) at the front end's end.
void SetupServicesRelease();

}  // namespace vorn::features
