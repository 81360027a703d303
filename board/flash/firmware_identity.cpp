#include "board/flash/firmware_identity.h"

#include <algorithm>
#include <cstring>

namespace vorn::board {
namespace {

template <size_t N, size_t M>
void CopyText(char (&to)[N], const char (&from)[M]) {
  static_assert(N == M + 1);
  std::memcpy(to, from, M);
  to[M] = '\0';
}

std::string_view Text(const char* text) { return std::string_view(text); }

}  // namespace

FirmwareIdentity FirmwareIdentity::FromRecord(const FirmwareIdentityRecord& record) {
  FirmwareIdentity identity;
  CopyText(identity.model, record.model);
  CopyText(identity.versionHigh, record.versionHigh);
  CopyText(identity.versionLow, record.versionLow);
  CopyText(identity.date, record.date);
  std::copy(std::begin(record.digest), std::end(record.digest), identity.digest.begin());
  return identity;
}

FirmwareIdentityRecord FirmwareIdentity::ToRecord() const {
  FirmwareIdentityRecord record{};
  std::memcpy(record.signature, kIdentitySignature, sizeof record.signature);
  std::memcpy(record.model, model, strnlen(model, sizeof record.model));
  std::memcpy(record.versionHigh, versionHigh, strnlen(versionHigh, sizeof record.versionHigh));
  std::memcpy(record.versionLow, versionLow, strnlen(versionLow, sizeof record.versionLow));
  std::memcpy(record.date, date, strnlen(date, sizeof record.date));
  std::copy(digest.begin(), digest.end(), record.digest);
  return record;
}

size_t ClaimedImageSize(const void* image) {
  BoardCapsuleHeader header;
  std::memcpy(&header, image, sizeof header);
  if (header.capsuleGuid != kCapsuleGuid || header.headerSize < sizeof header ||
      header.capsuleImageSize < sizeof header ||
      std::memcmp(header.identity.signature, kIdentitySignature, sizeof header.identity.signature) != 0)
    return 0;
  return header.capsuleImageSize;
}

Sha256Digest ImageDigest(Bytes file) {
  constexpr size_t kDigestAt = offsetof(BoardCapsuleHeader, identity) + offsetof(FirmwareIdentityRecord, digest);
  constexpr size_t kDigestSize = sizeof(FirmwareIdentityRecord::digest);
  const uint8_t zeros[kDigestSize] = {};
  Sha256 hash;
  hash.Update(file.first(kDigestAt));
  hash.Update(Bytes(zeros, kDigestSize));
  hash.Update(file.subspan(kDigestAt + kDigestSize));
  return hash.Finish();
}

ImageCheck CheckFirmwareImage(Bytes file, std::string_view runningModel) {
  ImageCheck check;
  if (file.size() < sizeof(BoardCapsuleHeader)) return check;
  const size_t claimed = ClaimedImageSize(file.data());
  if (claimed == 0) return check;
  if (claimed > file.size()) {
    check.fault = ImageFault::Truncated;
    return check;
  }
  file = file.first(claimed);
  ByteReader in(file);
  const auto header = in.Struct<BoardCapsuleHeader>();
  if (!header) return check;
  check.identity = FirmwareIdentity::FromRecord(header->identity);
  if (ImageDigest(file) != check.identity.digest)
    check.fault = ImageFault::Altered;
  else if (Text(check.identity.model) != runningModel)
    check.fault = ImageFault::WrongModel;
  else
    check.fault = ImageFault::None;
  return check;
}

}  // namespace vorn::board
