// The Config Access context: which package list and variable the engine is asking a driver about,
// kept as a small stack because one driver call can lead to another. Also the device path of a
// package list's driver and its text, for finding form sets by device.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/result.h"
#include "platform/uefi/protocols/device_path.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

struct ConfigContext {
  efi::HiiHandle handle = nullptr;
  uint32_t variableIndex = 0;
};

inline constexpr size_t kConfigContextDepth = 10;

// Pushes {handle, index} and makes it current; a null handle pops instead. A push onto a full
// stack lets the oldest entry go, so that the current context is always the last one pushed.
void ConfigContextPush(efi::HiiHandle handle, uint32_t variableIndex);
// Removes the top entry; the one below becomes current, or {null, 0}. Popping an empty stack
// does nothing.
void ConfigContextPop();
ConfigContext CurrentConfigContext();

// The device path installed on the driver handle that registered the package list.
Result<const efi::DevicePathProtocol*> HiiHandleDevicePath(efi::HiiHandle handle);
// The path as text, through the Device Path To Text protocol (located once, then kept).
Result<std::u16string> DevicePathToTextCached(const efi::DevicePathProtocol* path);
// Forgets the located protocol (with the forms, and between host machines).
void ResetDevicePathText();

}  // namespace vorn::engine
