// The update server's index file: entries of three tagged lines ("<version>", "<release-date>",
// "<path>"), read into records, and the newest complete entry picked from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/bytes.h"

namespace vorn::net {

// At most this many entries are read.
inline constexpr size_t kIndexEntryLimit = 20;
// The version an index without a complete entry reports: older than any firmware.
inline constexpr uint64_t kNoIndexVersion = 315;

struct IndexEntry {
  uint64_t version = 0;
  uint8_t year = 0;  // the release year minus 2000, kept to 8 bits
  uint8_t month = 0;
  uint8_t day = 0;
  std::u16string romPath;  // the archive's folder on the server, without the final separator
  std::u16string name;     // the archive's file name
};

struct UpdateIndex {
  std::vector<IndexEntry> entries;  // the complete entries, in file order
  // The complete entry with the highest version (the first of equals); version kNoIndexVersion
  // and empty texts when there is none.
  IndexEntry newest{.version = kNoIndexVersion};
};

UpdateIndex ParseUpdateIndex(Bytes bytes);

}  // namespace vorn::net
