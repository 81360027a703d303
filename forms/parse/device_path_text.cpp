#include "forms/parse/device_path_text.h"

#include "core/hii/hii_protocols.h"
#include "platform/services/firmware.h"

namespace vorn::engine {
namespace {

efi::DevicePathToTextProtocol*& DevicePathText() {
  static efi::DevicePathToTextProtocol* protocol = nullptr;
  return protocol;
}

}  // namespace

Result<const efi::DevicePathProtocol*> HiiHandleDevicePath(efi::HiiHandle handle) {
  efi::HiiDatabaseProtocol* database = Hii().database;
  if (database == nullptr) return Fail(status::kNotReady);
  efi::Handle driver = nullptr;
  TRY_STATUS(database->GetPackageListHandle(database, handle, &driver));
  return static_cast<const efi::DevicePathProtocol*>(
      TRY(fw::HandleProtocol<efi::DevicePathProtocol>(driver, efi::kDevicePathProtocolGuid)));
}

Result<std::u16string> DevicePathToTextCached(const efi::DevicePathProtocol* path) {
  efi::DevicePathToTextProtocol*& protocol = DevicePathText();
  if (protocol == nullptr)
    protocol = TRY(fw::LocateProtocol<efi::DevicePathToTextProtocol>(efi::kDevicePathToTextProtocolGuid));
  efi::Char16* text = protocol->ConvertDevicePathToText(path, false, false);
  if (text == nullptr) return Fail(status::kOutOfResources);
  std::u16string out(text);
  fw::PoolFree(text);
  return out;
}

void ResetDevicePathText() { DevicePathText() = nullptr; }

}  // namespace vorn::engine
