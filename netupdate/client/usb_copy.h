// Keeps a copy of the downloaded update on every USB drive: each file system whose device path
// starts at a root-bridge USB controller gets the file in its root folder.
#pragma once

#include <string_view>

#include "platform/base/bytes.h"

namespace vorn::net {

// Whether a device path names a USB device behind a PCI controller of the root bridge (only its
// first three nodes are looked at, so a drive behind a hub counts).
bool IsRootBridgeUsbPath(Bytes devicePath);

// Writes the bytes as `fileName` (one path component) to the root of every such drive, replacing
// a file of that name. Returns the status of the last file operation, or the failure to list the
// file systems.
efi::Status CopyFileToUsb(std::u16string_view fileName, Bytes contents);

}  // namespace vorn::net
