// The device path of the driver behind a package list, and its text: the engine finds form sets
// by device when a reference or an expression names one that way.
#pragma once

#include <string>

#include "platform/base/result.h"
#include "platform/uefi/protocols/device_path.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

// The device path installed on the driver handle that registered the package list.
Result<const efi::DevicePathProtocol*> HiiHandleDevicePath(efi::HiiHandle handle);
// The path as text, through the Device Path To Text protocol (located once, then kept).
Result<std::u16string> DevicePathToTextCached(const efi::DevicePathProtocol* path);
// Forgets the located protocol (with the forms, and between host machines).
void ResetDevicePathText();

}  // namespace vorn::engine
