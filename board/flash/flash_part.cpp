#include "board/flash/flash_part.h"

#include <cstring>

#include "board/board_settings.h"
#include "platform/services/variables.h"
#include "platform/uefi/system_table.h"

namespace vorn::board {
namespace {

constexpr efi::Char16 kFlashPartName[] = u"VornFlashPart";
constexpr uint32_t kFlashPartAttributes =
    efi::variable_attribute::kNonVolatile | efi::variable_attribute::kBootServiceAccess;

template <size_t N, size_t M>
void SetText(char (&to)[N], const char (&from)[M]) {
  static_assert(M <= N);
  std::memcpy(to, from, M);
}

FirmwareIdentity BuiltIn() {
  FirmwareIdentity identity;
  SetText(identity.model, kFirmwareModel);
  SetText(identity.versionHigh, kFirmwareVersionHigh);
  SetText(identity.versionLow, kFirmwareVersionLow);
  SetText(identity.date, kFirmwareDate);
  return identity;
}

}  // namespace

FirmwareIdentity FlashPartRead() {
  auto stored = fw::VariableReadAlloc(kFlashPartName, kFlashPartGuid);
  if (!stored) return BuiltIn();
  ByteReader in(stored->bytes());
  const auto record = in.Struct<FirmwareIdentityRecord>();
  if (!record || !in.AtEnd() || std::memcmp(record->signature, kIdentitySignature, sizeof record->signature) != 0)
    return BuiltIn();
  return FirmwareIdentity::FromRecord(*record);
}

Result<void> FlashPartWrite(const FirmwareIdentity& identity) {
  const FirmwareIdentityRecord record = identity.ToRecord();
  return fw::VariableWrite(kFlashPartName, kFlashPartGuid, kFlashPartAttributes, AsBytes(&record, sizeof record));
}

}  // namespace vorn::board
