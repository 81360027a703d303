// Archives from the update server: the first entry's header and name are checked, and its data
// inflated into a block of its stated size only while the CRC and the length agree.
#include <cstddef>
#include <cstdint>

#include "netupdate/client/zip_entry.h"
#include "tests/fuzz/fuzz_firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::fuzz::InFirmware([&](vorn::testfw::Machine&) {
    const auto entry = vorn::net::ReadFirstEntry(vorn::Bytes(data, size));
    if (!entry) return;
    // Whatever name the entry carries, what is kept is one harmless component.
    if (entry->fileName.empty() || entry->fileName == u"." || entry->fileName == u".." ||
        entry->fileName.find_first_of(u"/\\") != std::u16string::npos) {
      std::abort();
    }
    const auto image = vorn::net::InflateEntry(*entry);
    if (image && image->size != entry->size) std::abort();
  });
  return 0;
}
