// A default store image from the flash: every variable its records name is walked and read, and
// the reads the defaults make by name are asked of it, found or not.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/defaults/nvar_store.h"
#include "core/variables/platform_setup_variable.h"

namespace {

using vorn::engine::NvarStore;

// The walk stops here: a chain of records can only be as long as the image has records.
constexpr size_t kMaxRecords = 1 << 16;

void ReadAll(const NvarStore& store, std::u16string_view name, const efi::Guid& guid) {
  size_t size = 0;
  if (store.GetVariable(name, guid, size, nullptr) != efi::status::kBufferTooSmall) return;
  std::vector<uint8_t> data(size);
  (void)store.GetVariable(name, guid, size, data.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vorn::Bytes image(data, size);
  const NvarStore store = NvarStore::Open(image);
  size_t records = 0;
  for (auto record = store.First(); record && records < kMaxRecords; record = store.Next(*record), ++records) {
    const vorn::Bytes current = store.DataLocate(*record);
    // The data must lie inside the image.
    if (!current.empty()) {
      volatile uint8_t last = current[current.size() - 1];
      (void)last;
    }
  }
  // Both GUID forms: an index into the image's GUID area and one written inline.
  efi::Guid areaGuid{};
  if (size >= sizeof areaGuid) std::memcpy(&areaGuid, data + size - sizeof areaGuid, sizeof areaGuid);
  for (const efi::Guid& guid : {areaGuid, vorn::engine::kPlatformSetupVariableGuid}) {
    for (std::u16string_view name : {u"Setup", u"Lang", u"Boot", u"Mode"}) ReadAll(store, name, guid);
  }
  // A store may also begin at an offset the board names.
  if (size > 2) (void)NvarStore::Open(image, data[0]).First();
  return 0;
}
