// HII configuration services of the engine's language library: the handle a configuration string's
// PATH= names, writing a data block back into the form browser's copy of a variable store, the
// name of a controller from its drivers' Component Name protocols, and a ready-made Config Access
// instance that keeps a form set's data directly in a UEFI variable.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/bytes.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

// The handle whose device path the PATH= field of a configuration string names; EFI_NOT_FOUND
// without the field or for a path that is not a whole, well-formed device path.
Result<efi::Handle> ConfigPathToHandle(std::u16string_view configuration);

// Writes `block` over the form browser's current copy of the store (GUID, name).
efi::Status BrowserDataWriteBack(Bytes block, const efi::Guid& storeGuid, const efi::Char16* storeName);

struct ControllerName {
  std::optional<std::u16string> name;
  bool childFound = false;  // a driver opened the controller for the child that was asked about
};
// The name of a controller (or of its child) in English, asked of the drivers that opened it (by
// child controller for a child, by driver otherwise), Disk I/O openings aside.
Result<ControllerName> ControllerNameGet(efi::Handle controller, efi::Handle child);

// A Config Access instance whose ExtractConfig and RouteConfig read and write the UEFI variable
// that the configuration header names; its Callback answers EFI_UNSUPPORTED.
efi::HiiConfigAccessProtocol* VarStoreConfigAccess();

efi::Status EFIAPI VarStoreExtractConfig(const efi::HiiConfigAccessProtocol* self, const efi::Char16* request,
                                         efi::Char16** progress, efi::Char16** results);
efi::Status EFIAPI VarStoreRouteConfig(const efi::HiiConfigAccessProtocol* self, const efi::Char16* configuration,
                                       efi::Char16** progress);

}  // namespace vorn::engine
