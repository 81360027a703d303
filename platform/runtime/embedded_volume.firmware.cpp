#include "platform/runtime/embedded_volume.h"

// Bounds of the volume in the image, from the object that the link of such an image adds.
extern "C" {
extern const uint8_t __vorn_embedded_volume_start[] __attribute__((visibility("hidden")));
extern const uint8_t __vorn_embedded_volume_end[] __attribute__((visibility("hidden")));
}

namespace vorn::runtime {

Bytes EmbeddedVolume() {
  return Bytes(__vorn_embedded_volume_start, size_t(__vorn_embedded_volume_end - __vorn_embedded_volume_start));
}

}  // namespace vorn::runtime
