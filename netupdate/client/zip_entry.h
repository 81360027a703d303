// The update archive: a zip file whose first entry is the firmware image. The entry is read from
// its local header, checked against the archive's bounds, and inflated into a block of exactly
// the size it declares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/bytes.h"
#include "platform/services/firmware.h"

namespace vorn::net {

// The longest file name an unpacked image is stored under.
inline constexpr size_t kEntryNameLimit = 127;
// No firmware image is larger than this.
inline constexpr size_t kImageSizeLimit = 64 * 1024 * 1024;

struct ZipEntry {
  std::u16string fileName;  // the entry name's last component
  uint32_t crc32 = 0;
  uint32_t size = 0;  // uncompressed
  Bytes deflated;     // the compressed data, inside the archive
};

// Fails with EFI_VOLUME_CORRUPTED for a header that is not a local file header or points past
// the archive, and EFI_UNSUPPORTED for what is not a whole, non-empty, deflated, unencrypted entry
// with a usable name.
Result<ZipEntry> ReadFirstEntry(Bytes archive);

// The last component of an entry name, or nothing when it is empty, ".", "..", too long or holds
// a control character.
std::optional<std::u16string> EntryFileName(Bytes rawName);

struct UnpackedImage {
  fw::PoolPtr<uint8_t> bytes;
  size_t size = 0;
};

// Raw DEFLATE into a block of the entry's size; EFI_CRC_ERROR unless exactly that many bytes come
// out, the stream ends and the CRC-32 matches (the value computed is passed back for the trace).
Result<UnpackedImage> InflateEntry(const ZipEntry& entry, uint32_t* computedCrc = nullptr);

}  // namespace vorn::net
