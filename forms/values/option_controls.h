// Questions whose choices exist only at run time (the language, the boot and driver priorities, the
// devices of the selected legacy group) get them here: the control is given a private copy of its
// opcodes in which the question's own first option, copied once for each choice, is followed by an
// END. The graphical pages build them when they bind such a control.
#pragma once

#include <cstdint>

#include "core/setup_data/records.h"
#include "platform/base/result.h"

namespace vorn::engine {

// One option per language, valued by its position. The question's prompt and help move to the
// engine's package, where the language names are, and the control with them.
Result<void> LanguageOptionsBuild(ControlRecord& control);

// Every visible boot (driver) option in table order, then "Disabled"; the option at table position
// `slot` is the default.
Result<void> BootOrderOptionsBuild(ControlRecord& control, uint16_t slot);
Result<void> DriverOrderOptionsBuild(ControlRecord& control, uint16_t slot);

// The selected legacy group's devices, then "Disabled"; a ONE_OF's storage offset moves by the
// group's place in "LegacyDevOrder". EFI_NOT_FOUND while no group is selected.
Result<void> LegacyDeviceOptionsBuild(ControlRecord& control, uint16_t slot);

}  // namespace vorn::engine
