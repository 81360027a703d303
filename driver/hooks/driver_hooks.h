// The driver's hook table: every hook id of the engine with the handlers of every layer, in the
// order they run. The entry installs it before anything runs a hook.
#pragma once

#include "core/hooks/hook_table.h"

namespace vorn::driver {

engine::HookTable DriverHookTable();

}  // namespace vorn::driver
