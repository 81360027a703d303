// Keeps a copy of the downloaded update on every USB drive: each file system whose device path
// starts at a root-bridge USB controller gets the file in its root folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/bytes.h"

namespace vorn::net {

// Whether a device path names a USB device behind a PCI controller of the root bridge (only its
// first three nodes are looked at, so a drive behind a hub counts).
bool IsRootBridgeUsbPath(Bytes devicePath);

// The name the downloaded image is kept under: the last component of the path the index named,
// with its extension replaced by ".CAP", the extension the USB flash update looks for. Nothing for
// a path whose last component is empty, too long, "." or "..", or holds a character that is not
// printable ASCII or that a FAT name cannot hold. No name of the archive's own is ever used, so
// that no server can name a file such as a start-up script on the user's drives.
std::optional<std::u16string> UsbCopyName(std::string_view indexPath);

// Writes the bytes as `fileName` (one path component) to the root of every such drive, replacing
// a file of that name. Returns the status of the last file operation, or the failure to list the
// file systems.
efi::Status CopyFileToUsb(std::u16string_view fileName, Bytes contents);

}  // namespace vorn::net
