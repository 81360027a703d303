// The one file an image carries inside itself, placed there by the image's link: the reference
// board carries the setup volume and hands it to the DXE services; a test image may carry its
// input. The host build has none and sees an empty span.
#pragma once

#include "platform/base/bytes.h"

namespace vorn::runtime {

Bytes EmbeddedFile();

}  // namespace vorn::runtime
