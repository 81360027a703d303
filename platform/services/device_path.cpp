#include "platform/services/device_path.h"

#include <algorithm>
#include <cstring>

namespace vorn::fw {
namespace {

constexpr size_t kHeaderSize = kNodeHeaderSize;

void SetNode(efi::DevicePathProtocol& node, uint8_t type, uint8_t subType, size_t length) {
  node.type = type;
  node.subType = subType;
  node.length[0] = uint8_t(length);
  node.length[1] = uint8_t(length >> 8);
}

}  // namespace

DevicePathNode DevicePathView::Iterator::operator*() const {
  const auto& header = *reinterpret_cast<const efi::DevicePathProtocol*>(rest_.data());
  const Bytes whole = rest_.first(NodeLength(header));
  return DevicePathNode{uint8_t(header.type & efi::device_path::kTypeMask), header.subType, whole.subspan(kHeaderSize),
                        whole};
}

DevicePathView::Iterator& DevicePathView::Iterator::operator++() {
  rest_ = rest_.subspan(NodeLength(*reinterpret_cast<const efi::DevicePathProtocol*>(rest_.data())));
  return *this;
}

Result<DevicePathView> DevicePathView::Parse(Bytes bytes) {
  ByteReader in(bytes);
  for (;;) {
    const size_t start = in.Offset();
    const uint8_t type = TRY(in.U8());
    const uint8_t subType = TRY(in.U8());
    const uint16_t length = TRY(in.U16());
    if (length < kHeaderSize) return Fail(status::kInvalidParameter);
    TRY(in.Skip(length - kHeaderSize));
    if (IsEndType(type, subType)) return DevicePathView(bytes.first(in.Offset()), start);
  }
}

Result<DevicePathView> DevicePathView::Of(const efi::DevicePathProtocol* path) {
  if (path == nullptr) return Fail(status::kInvalidParameter);
  // Another driver's path has no known size: each header is read only once the walk has shown
  // that the bytes before it belong to the path.
  const auto* bytes = reinterpret_cast<const uint8_t*>(path);
  size_t offset = 0;
  for (;;) {
    if (offset + kHeaderSize > kMaxDevicePathSize) return Fail(status::kBadBufferSize);
    const auto& node = *reinterpret_cast<const efi::DevicePathProtocol*>(bytes + offset);
    const size_t length = NodeLength(node);
    if (length < kHeaderSize) return Fail(status::kInvalidParameter);
    if (offset + length > kMaxDevicePathSize) return Fail(status::kBadBufferSize);
    if (IsEndNode(node)) return DevicePathView(Bytes(bytes, offset + length), offset);
    offset += length;
  }
}

std::optional<DevicePathNode> DevicePathView::First() const {
  if (Empty()) return std::nullopt;
  return *begin();
}

std::optional<DevicePathNode> DevicePathView::Last() const {
  std::optional<DevicePathNode> last;
  for (const DevicePathNode& node : *this) last = node;
  return last;
}

Result<size_t> DevicePathSize(const efi::DevicePathProtocol* path) {
  if (path == nullptr) return size_t{0};
  return TRY(DevicePathView::Of(path)).Size();
}

Result<size_t> DevicePathSize(Bytes bytes) {
  return TRY(DevicePathView::Parse(bytes.first(std::min(bytes.size(), kMaxDevicePathSize)))).Size();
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
