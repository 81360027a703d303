#include "platform/services/unicode_collation.h"

namespace vorn::fw {

Result<efi::UnicodeCollationProtocol*> UnicodeCollationLocate() {
  auto second = LocateProtocol<efi::UnicodeCollationProtocol>(efi::kUnicodeCollation2ProtocolGuid);
  if (second) return second;
  return LocateProtocol<efi::UnicodeCollationProtocol>(efi::kUnicodeCollationProtocolGuid);
}

}  // namespace vorn::fw
