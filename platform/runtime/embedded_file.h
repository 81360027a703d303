// The one file an image carries inside itself, placed there by the image's link: the reference
// board carries the setup volume and hands it to the DXE services, the setup driver its Latin font;
// a test image may carry its input. The host build sees the setup driver's file.
#pragma once

#include "platform/base/bytes.h"

namespace vorn::runtime {

Bytes EmbeddedFile();

}  // namespace vorn::runtime
