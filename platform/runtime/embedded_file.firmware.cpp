#include "platform/runtime/embedded_file.h"

// Bounds of the file in the image, from the object that the link of such an image adds.
extern "C" {
extern const uint8_t __vorn_embedded_file_start[] __attribute__((visibility("hidden")));
extern const uint8_t __vorn_embedded_file_end[] __attribute__((visibility("hidden")));
}

namespace vorn::runtime {

Bytes EmbeddedFile() {
  return Bytes(__vorn_embedded_file_start, size_t(__vorn_embedded_file_end - __vorn_embedded_file_start));
}

}  // namespace vorn::runtime
