// The firmware volume an image carries inside itself, placed there by the image's link (the
// reference board carries the setup volume and hands it to the DXE services). The host build has
// none and sees an empty span.
#pragma once

#include "platform/base/bytes.h"

namespace vorn::runtime {

Bytes EmbeddedVolume();

}  // namespace vorn::runtime
