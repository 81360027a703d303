// Finding the flash driver inside a firmware image: the image is a file of firmware volumes,
// perhaps behind a capsule header, and the driver is an FFS file whose PE32 section may sit in
// volume images and compressed or GUID-defined sections. Every length is bounded by its parent,
// nesting is limited and so is the size anything may expand to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/base/result.h"
#include "platform/services/firmware.h"
#include "platform/uefi/base.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::features {

// The file that every firmware image carries its flash driver in.
inline constexpr efi::Guid kFlashDriverFileGuid = {
    0x97AF1D95, 0x203C, 0x42DE, {0x8D, 0x6B, 0xD1, 0x3E, 0xB7, 0xE5, 0xA5, 0x5A}};
inline constexpr const efi::Guid& kCapsuleGuid = efi::kFirmwareCapsuleGuid;

namespace section_type {
inline constexpr uint8_t kCompression = 0x01;
inline constexpr uint8_t kGuidDefined = 0x02;
inline constexpr uint8_t kPe32 = 0x10;
inline constexpr uint8_t kFirmwareVolumeImage = 0x17;
}  // namespace section_type

namespace ffs_type {
inline constexpr uint8_t kRaw = 0x01;
inline constexpr uint8_t kFirmwareVolumeImage = 0x0B;
inline constexpr uint8_t kPad = 0xF0;
}  // namespace ffs_type

namespace compression_type {
inline constexpr uint8_t kNone = 0;
inline constexpr uint8_t kStandard = 1;
// Every other value is taken as LZMA with its 13-byte header.
}  // namespace compression_type

// Volumes inside sections inside volumes go no deeper than this.
inline constexpr int kMaxImageNesting = 6;
// What the sections of one search may expand to, all together (a flash part is far smaller).
inline constexpr size_t kMaxExpandedSize = size_t{64} << 20;

// The firmware image inside a file: after a capsule header whose GUID and size fit the file, else
// the whole file.
Bytes CapsuleImage(Bytes file);
// True when the file starts with a capsule header that claims more bytes than the file has. The
// flash driver is handed the image without its size and reads as far as the header says, so such a
// file never reaches it.
bool CapsuleClaimsMore(Bytes file);

struct FoundSection {
  uint8_t type = 0;
  Bytes data;  // after the section's header
};

// One search through an image. Decompressed and extracted data lives as long as the search, and
// all of it together stays within kMaxExpandedSize.
class ImageSearch {
 public:
  // The first FFS file named `name` in any volume of `image`, volume images included; the whole
  // file, header and all.
  Result<Bytes> FindFfsFile(Bytes image, const efi::Guid& name);
  // The first section of `type` in the named file of `image`.
  Result<FoundSection> FindSection(Bytes image, const efi::Guid& file, uint8_t type);
  // The first section of `type` in a section stream.
  Result<FoundSection> FindSectionInStream(Bytes stream, uint8_t type);

 private:
  Result<Bytes> FindFileIn(Bytes buffer, const efi::Guid& name, int depth);
  Result<Bytes> FindFileInVolume(Bytes volume, const efi::Guid& name, int depth);
  Result<FoundSection> FindSectionIn(Bytes stream, uint8_t type, int depth);
  Result<FoundSection> SearchEncapsulated(uint8_t kind, Bytes whole, Bytes body, uint8_t type, int depth);
  Result<Bytes> Decompress(Bytes body);
  Result<Bytes> ExtractGuided(Bytes whole, Bytes body);
  Bytes Keep(fw::PoolPtr<uint8_t> block, size_t size);
  size_t Budget() const { return kMaxExpandedSize - expanded_; }

  std::vector<fw::PoolPtr<uint8_t>> kept_;
  size_t expanded_ = 0;
};

// Decodes an LZMA stream with its 13-byte header (properties, dictionary size, 64-bit size); the
// declared size must be known and at most `limit`, and the stream must fill it exactly.
Result<fw::PoolPtr<uint8_t>> LzmaDecode(Bytes stream, size_t& size, size_t limit = kMaxExpandedSize);

}  // namespace vorn::features
