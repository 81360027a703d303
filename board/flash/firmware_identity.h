// What a firmware image of this board says of itself, and the checks its flash driver makes before
// it takes one: the capsule header in front of the image carries an identity record (model,
// version, date) and a SHA-256 digest over the whole file, taken with the digest's own bytes zero.
// tools/make_cap.py writes the same layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "board/flash/sha256.h"
#include "platform/base/bytes.h"
#include "platform/base/result.h"
#include "platform/uefi/base.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::board {

inline constexpr const efi::Guid& kCapsuleGuid = efi::kFirmwareCapsuleGuid;

// The texts are ASCII, zero-padded; a text that fills its field has no terminator.
struct FirmwareIdentityRecord {
  char signature[8];  // kIdentitySignature
  char model[32];
  char versionHigh[8];
  char versionLow[8];
  char date[16];
  uint8_t digest[32];
} __attribute__((packed));
static_assert(sizeof(FirmwareIdentityRecord) == 104);

struct BoardCapsuleHeader {
  efi::Guid capsuleGuid;
  uint32_t headerSize;
  uint32_t flags;
  uint32_t capsuleImageSize;  // the whole file
  uint16_t imageOffset;       // where the firmware volumes begin
  uint16_t reserved;
  FirmwareIdentityRecord identity;
} __attribute__((packed));
static_assert(offsetof(BoardCapsuleHeader, capsuleImageSize) == 24);
static_assert(offsetof(BoardCapsuleHeader, imageOffset) == 28);
static_assert(offsetof(BoardCapsuleHeader, identity) == 32);

inline constexpr char kIdentitySignature[] = "VORNFWID";
static_assert(sizeof(kIdentitySignature) - 1 == sizeof(FirmwareIdentityRecord::signature));

// An identity with its texts terminated, as the flash driver's information block hands them out.
struct FirmwareIdentity {
  char model[sizeof(FirmwareIdentityRecord::model) + 1]{};
  char versionHigh[sizeof(FirmwareIdentityRecord::versionHigh) + 1]{};
  char versionLow[sizeof(FirmwareIdentityRecord::versionLow) + 1]{};
  char date[sizeof(FirmwareIdentityRecord::date) + 1]{};
  Sha256Digest digest{};

  static FirmwareIdentity FromRecord(const FirmwareIdentityRecord& record);
  FirmwareIdentityRecord ToRecord() const;
};

// Why an image is refused.
enum class ImageFault {
  None,
  NotAnImage,  // no capsule header of this board's kind
  Truncated,   // shorter than its header says
  Altered,     // the digest does not match
  WrongModel,  // made for another board
};

struct ImageCheck {
  ImageFault fault = ImageFault::NotAnImage;
  FirmwareIdentity identity;
};

// The size the capsule header at `image` claims, read from its first bytes only; 0 when they are
// not this board's header. The caller must hold at least sizeof(BoardCapsuleHeader) bytes.
size_t ClaimedImageSize(const void* image);

// Checks `file` (all of it) for `runningModel`.
ImageCheck CheckFirmwareImage(Bytes file, std::string_view runningModel);

// The digest over `file` with the identity record's digest taken as zero.
Sha256Digest ImageDigest(Bytes file);

}  // namespace vorn::board
