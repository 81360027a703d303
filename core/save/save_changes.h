// Saving setup: every setup variable from the working cache to its storage, the boot and driver
// options and their orders on the way, with other drivers told before and after. The text
// browser's save actions and the graphical front end's save share this code.
#pragma once

#include <cstdint>

#include "core/links/form_engine.h"
#include "platform/base/result.h"

namespace vorn::engine {

// Writes one setup variable from its working entry: the boot and driver orders with their
// options, the legacy order with "DisabledDevs", any other variable as it is cached. An entry
// without a value is not written.
Result<void> SaveSetupVariable(uint32_t index);

// Signals, marks the setup-changed variable when a reset is due, saves every variable in index
// order, runs HOOK_SAVE_AFTER and signals again. A failed write does not stop the others; the
// first failure is returned.
Result<void> SaveAllVariables();

// Asks first when `message` is given; false when declined or a no-submit condition holds, true
// once saved, and the first write failure when storage refused part of it.
Result<bool> SaveChanges(const ConfirmationBox* message = nullptr);

// "Save & reset": SaveChanges with its box; a save marks the changes saved and a reset due.
Result<bool> SpecialControlSave();

}  // namespace vorn::engine
