#include "platform/services/device_path.h"

#include <algorithm>
#include <cstring>

namespace vorn::fw {
namespace {

constexpr size_t kHeaderSize = sizeof(efi::DevicePathProtocol);

void SetNode(efi::DevicePathProtocol& node, uint8_t type, uint8_t subType, size_t length) {
  node.type = type;
  node.subType = subType;
  node.length[0] = uint8_t(length);
  node.length[1] = uint8_t(length >> 8);
}

// Walks the nodes from `bytes` on; no node may reach beyond `limit` bytes.
Result<size_t> WalkToEnd(const uint8_t* bytes, size_t limit) {
  size_t offset = 0;
  for (;;) {
    if (offset + kHeaderSize > limit) return Fail(status::kBadBufferSize);
    const auto& node = *reinterpret_cast<const efi::DevicePathProtocol*>(bytes + offset);
    if (IsEndNode(node)) return offset;
    const size_t length = NodeLength(node);
    if (length < kHeaderSize) return Fail(status::kInvalidParameter);
    if (length > limit - offset) return Fail(status::kBadBufferSize);
    offset += length;
  }
}

}  // namespace

Result<size_t> DevicePathSize(const efi::DevicePathProtocol* path) {
  if (path == nullptr) return size_t{0};
  return WalkToEnd(reinterpret_cast<const uint8_t*>(path), kMaxDevicePathSize);
}

Result<size_t> DevicePathSize(Bytes bytes) {
  return WalkToEnd(bytes.data(), std::min(bytes.size(), kMaxDevicePathSize));
}

Result<DevicePathPtr> DevicePathAppend(const efi::DevicePathProtocol* path, const efi::DevicePathProtocol* node) {
  const size_t first = TRY(DevicePathSize(path));
  const size_t second = TRY(DevicePathSize(node));
  auto joined = TRY(PoolNew<uint8_t>(first + second + kHeaderSize));
  if (first != 0) std::memcpy(joined.get(), path, first);
  if (second != 0) std::memcpy(joined.get() + first, node, second);
  SetNode(*reinterpret_cast<efi::DevicePathProtocol*>(joined.get() + first + second), efi::device_path::kEnd,
          efi::device_path::kEndEntire, kHeaderSize);
  return DevicePathPtr(reinterpret_cast<efi::DevicePathProtocol*>(joined.release()));
}

Result<DevicePathPtr> FilePathDevicePath(efi::Handle device, std::u16string_view fileName) {
  const size_t nodeSize = kHeaderSize + (fileName.size() + 1) * sizeof(char16_t);
  if (nodeSize > 0xFFFF) return Fail(status::kInvalidParameter);
  auto file = TRY(PoolNew<uint8_t>(nodeSize + kHeaderSize));
  SetNode(*reinterpret_cast<efi::DevicePathProtocol*>(file.get()), efi::device_path::kMedia,
          efi::device_path::kMediaFilePath, nodeSize);
  std::memcpy(file.get() + kHeaderSize, fileName.data(), fileName.size() * sizeof(char16_t));
  SetNode(*reinterpret_cast<efi::DevicePathProtocol*>(file.get() + nodeSize), efi::device_path::kEnd,
          efi::device_path::kEndEntire, kHeaderSize);
  auto* filePath = reinterpret_cast<efi::DevicePathProtocol*>(file.get());
  if (device == nullptr) return DevicePathPtr(reinterpret_cast<efi::DevicePathProtocol*>(file.release()));

  auto* devicePath = HandleProtocol<efi::DevicePathProtocol>(device, efi::kDevicePathProtocolGuid).value_or(nullptr);
  return DevicePathAppend(devicePath, filePath);
}

}  // namespace vorn::fw
