// Saving the boot or driver options from the cached order, shared by every save of setup: an
// option is active exactly when its number stands in the order (hidden options keep their bit),
// each option's load-option variable takes its attributes, the order's "Disabled" slots take the
// inactive visible options in table order, and the order is written with one entry an option.
#pragma once

#include "core/boot/boot_options.h"
#include "platform/base/bytes.h"

namespace vorn::engine {

// Writes on past a failed write; the first failure is returned.
Result<void> SaveOptionOrder(OptionKind kind, Bytes cachedOrder);

}  // namespace vorn::engine
