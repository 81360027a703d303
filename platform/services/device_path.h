// Device paths as the firmware hands them over: walking them within bounds, joining two, and the
// file-path node that names a file on a volume. New paths are pool memory, since they are handed on
// to the firmware (LoadImage, LocateDevicePath).
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/base/bytes.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/device_path.h"

namespace vorn::fw {

using DevicePathPtr = PoolPtr<efi::DevicePathProtocol>;

// A path no longer than this is accepted from another driver; a walk that finds no end node
// before it is refused.
inline constexpr size_t kMaxDevicePathSize = size_t{64} * 1024;

constexpr size_t NodeLength(const efi::DevicePathProtocol& node) {
  return size_t(node.length[0]) | size_t(node.length[1]) << 8;
}
constexpr bool IsEndNode(const efi::DevicePathProtocol& node) {
  return node.type == efi::device_path::kEnd && node.subType == efi::device_path::kEndEntire;
}

// The size of a path in bytes without its end node; fails for a node shorter than its header or a
// path without an end within kMaxDevicePathSize.
Result<size_t> DevicePathSize(const efi::DevicePathProtocol* path);
// The same for a path held in `bytes` (another driver's data): a node must not run past them.
Result<size_t> DevicePathSize(Bytes bytes);

// The two paths one after the other; a missing one gives a copy of the other, and an empty path
// (only the end node) when both are missing.
Result<DevicePathPtr> DevicePathAppend(const efi::DevicePathProtocol* path, const efi::DevicePathProtocol* node);

// A media file-path node with the file name, ended by an end node; behind the device path of
// `device` when one is given.
Result<DevicePathPtr> FilePathDevicePath(efi::Handle device, std::u16string_view fileName);

}  // namespace vorn::fw
