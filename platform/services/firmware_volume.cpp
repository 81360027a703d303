#include "platform/services/firmware_volume.h"

#include <algorithm>

namespace vorn::fw {
namespace {

// Reads through each volume in turn until one answers with success or a short buffer.
template <typename Read>
efi::Status SearchVolumes(const HandleBuffer& volumes, Read read) {
  for (efi::Handle handle : volumes) {
    auto volume = HandleProtocol<efi::FirmwareVolume2Protocol>(handle, efi::kFirmwareVolume2ProtocolGuid);
    if (!volume) continue;
    const efi::Status s = read(**volume);
    if (s == status::kSuccess || s == status::kBufferTooSmall) return s;
  }
  return status::kNotFound;
}

}  // namespace

Result<RawSection> FvReadRawSection(const efi::Guid& file, HandleBuffer volumes) {
  RawSection section;
  const efi::Status s = SearchVolumes(volumes, [&](const efi::FirmwareVolume2Protocol& volume) {
    void* buffer = nullptr;
    uintptr_t size = 0;
    uint32_t authentication = 0;
    const efi::Status read =
        volume.ReadSection(&volume, &file, efi::section_type::kRaw, 0, &buffer, &size, &authentication);
    if (read == status::kSuccess) {
      section.data.reset(static_cast<uint8_t*>(buffer));
      section.size = size;
    }
    return read;
  });
  if (s != status::kSuccess) return Fail(s);
  return section;
}

Result<void> FvReadRawSectionInto(const efi::Guid& file, MutableBytes buffer, size_t& size, HandleBuffer volumes) {
  return Check(SearchVolumes(volumes, [&](const efi::FirmwareVolume2Protocol& volume) {
    void* into = buffer.data();
    uintptr_t inOut = std::min(size, buffer.size());
    uint32_t authentication = 0;
    efi::Status read = volume.ReadSection(&volume, &file, efi::section_type::kRaw, 0, &into, &inOut, &authentication);
    // A volume may fill the short buffer and warn instead; either way the section did not fit.
    if (read == status::kWarnBufferTooSmall) read = status::kBufferTooSmall;
    if (read == status::kSuccess || read == status::kBufferTooSmall) size = inOut;
    return read;
  }));
}

}  // namespace vorn::fw
