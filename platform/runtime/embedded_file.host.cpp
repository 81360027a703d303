#include "platform/runtime/embedded_file.h"

namespace vorn::runtime {

Bytes EmbeddedFile() { return {}; }

}  // namespace vorn::runtime
