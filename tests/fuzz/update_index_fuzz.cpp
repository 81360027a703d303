// The update server's index file: tagged lines read into at most the entry limit, and the newest
// complete entry taken whole from one entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "netupdate/client/update_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto index = vorn::net::ParseUpdateIndex(vorn::Bytes(data, size));
  if (index.entries.size() > vorn::net::kIndexEntryLimit) std::abort();
  if (index.entries.empty() && index.newest.version != vorn::net::kNoIndexVersion) std::abort();
  return 0;
}
