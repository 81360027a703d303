// Responses from the update server, cut into segments as TCP might deliver them: the first byte
// of the input chooses the segment length, the rest is the stream. The body never passes its cap.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "netupdate/client/http_response.h"
#include "tests/fuzz/fuzz_firmware.h"

namespace {
constexpr size_t kBodyCap = 64 * 1024;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t segment = size_t{data[0]} + 1;
  vorn::Bytes stream(data + 1, size - 1);
  vorn::fuzz::InFirmware([&](vorn::testfw::Machine&) {
    vorn::net::HttpResponseReader reader(kBodyCap);
    while (!stream.empty()) {
      const size_t take = std::min(segment, stream.size());
      if (!reader.Feed(stream.first(take))) break;
      stream = stream.subspan(take);
    }
    (void)reader.FeedClose();
    if (reader.Received() > kBodyCap || reader.Body().size() > kBodyCap) std::abort();
  });
  return 0;
}
