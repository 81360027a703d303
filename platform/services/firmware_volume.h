// Raw sections of files in the firmware volumes: how the driver finds data packed beside its code.
#pragma once

#include <cstddef>

#include "platform/base/bytes.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/firmware_volume.h"

namespace vorn::fw {

struct RawSection {
  PoolPtr<uint8_t> data;
  size_t size = 0;

  Bytes bytes() const { return Bytes(data.get(), size); }
};

// The first raw section of the named file in the first of `volumes` that holds it; the volume
// allocates the copy. A volume that fails for another reason than a short buffer is passed over;
// EFI_NOT_FOUND when none holds the file. The handle buffer is freed in every case.
Result<RawSection> FvReadRawSection(const efi::Guid& file, HandleBuffer volumes);

// The same into the caller's buffer: `size` goes in as the buffer's size and comes back as the
// volume reports it. A section that does not fit ends the search with EFI_BUFFER_TOO_SMALL, whether
// the volume refused it or filled the buffer and warned.
Result<void> FvReadRawSectionInto(const efi::Guid& file, MutableBytes buffer, size_t& size, HandleBuffer volumes);

}  // namespace vorn::fw
