/*
 * Returns a default-constructed span, so host builds need no linker-provided bounds.
 */
#include "platform/runtime/embedded_volume.h"

namespace vorn::runtime {

Bytes EmbeddedVolume() { return {}; }

}  // namespace vorn::runtime
