#include <cstdio>
#include <vector>

#include "platform/runtime/embedded_file.h"

namespace vorn::runtime {

// The host build stands in for the setup driver's image: it sees the file that image embeds (the
// driver's font), read once from the build tree.
Bytes EmbeddedFile() {
  static const std::vector<uint8_t> file = [] {
    std::vector<uint8_t> bytes;
#ifdef VORN_HOST_EMBEDDED_FILE
    if (FILE* in = std::fopen(VORN_HOST_EMBEDDED_FILE, "rb")) {
      uint8_t chunk[4096];
      for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
      std::fclose(in);
    }
#endif
    return bytes;
  }();
  return Bytes(file.data(), file.size());
}

}  // namespace vorn::runtime
