// Loading a set of defaults into the working cache: every driver form's question takes its
// default (or its driver's own standard default), apart from the language, the user defaults, the
// drive security state and the engine's selections; default orders are fitted to the options the
// machine has.
#pragma once

#include <cstdint>
#include <vector>

#include "core/boot/boot_options.h"
#include "core/links/form_engine.h"
#include "core/variables/var_cache_entry.h"

namespace vorn::engine {

// True for the variables a defaults load never changes.
bool KeepsValueOnDefaults(uint32_t index);

// A default order in the cached form: the options it names, each once, in its order, then one
// placeholder for each other visible option, then the hidden options; one entry an option.
std::vector<uint16_t> ReconcileDefaultOrder(const OptionTable& table, Bytes defaultOrder);

// Asks first when `message` is given (false when declined). An empty defaults array changes
// nothing, but the load still counts (a reset is due, HOOK_DEFAULTS_AFTER runs).
bool LoadDefaultValues(const VarCacheArray& defaults, const ConfirmationBox* message = nullptr);

// LoadDefaultValues as a HOOK_LOAD_DEFAULTS handler: the defaults array and a message record or 0.
void LoadDefaultValuesHook(uintptr_t defaults, uintptr_t message);

}  // namespace vorn::engine
