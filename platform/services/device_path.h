// Device paths as the firmware hands them over: walking them within bounds, joining two, and the
// file-path node that names a file on a volume. New paths are pool memory, since they are handed on
// to the firmware (LoadImage, LocateDevicePath).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/base/bytes.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/device_path.h"

namespace vorn::fw {

using DevicePathPtr = PoolPtr<efi::DevicePathProtocol>;

// A path no longer than this is accepted from another driver; a walk that finds no end node
// before it is refused.
inline constexpr size_t kMaxDevicePathSize = size_t{64} * 1024;

inline constexpr size_t kNodeHeaderSize = sizeof(efi::DevicePathProtocol);

constexpr size_t NodeLength(const efi::DevicePathProtocol& node) {
  return size_t(node.length[0]) | size_t(node.length[1]) << 8;
}
// The end of the whole path (bit 7 of the type is not part of the type).
constexpr bool IsEndType(uint8_t type, uint8_t subType) {
  return (type & efi::device_path::kTypeMask) == efi::device_path::kEnd && subType == efi::device_path::kEndEntire;
}
constexpr bool IsEndNode(const efi::DevicePathProtocol& node) { return IsEndType(node.type, node.subType); }

// One node of a checked path: its type (bit 7 masked off), sub-type and the bytes after its header.
struct DevicePathNode {
  uint8_t type = 0;
  uint8_t subType = 0;
  Bytes payload;
  Bytes whole;  // header and payload

  bool Is(uint8_t wantedType, uint8_t wantedSubType) const { return type == wantedType && subType == wantedSubType; }
  const efi::DevicePathProtocol* Raw() const { return reinterpret_cast<const efi::DevicePathProtocol*>(whole.data()); }
};

// A device path whose nodes have been checked once, at the edge: each is at least a header long
// and lies inside the path, and an end-of-path node closes it. Iteration yields the nodes before
// that end node; end-of-instance nodes are ordinary nodes here. The view does not own the bytes.
class DevicePathView {
 public:
  class Iterator {
   public:
    Iterator(Bytes rest) : rest_(rest) {}
    DevicePathNode operator*() const;
    Iterator& operator++();
    bool operator!=(const Iterator& other) const { return rest_.data() != other.rest_.data(); }

   private:
    Bytes rest_;
  };

  DevicePathView() = default;
  // The path at the start of `bytes`, which may hold more after its end node (a load option's
  // list of paths). Fails when a node is short or runs past the bytes, or no end node comes.
  static Result<DevicePathView> Parse(Bytes bytes);
  // A path another driver handed over, walked at most kMaxDevicePathSize bytes.
  static Result<DevicePathView> Of(const efi::DevicePathProtocol* path);

  bool Empty() const { return size_ == 0; }
  // Bytes before the end node, and through it.
  size_t Size() const { return size_; }
  Bytes Nodes() const { return bytes_.first(size_); }
  Bytes WithEnd() const { return bytes_; }
  const efi::DevicePathProtocol* get() const {
    return bytes_.empty() ? nullptr : reinterpret_cast<const efi::DevicePathProtocol*>(bytes_.data());
  }

  Iterator begin() const { return Iterator(Nodes()); }
  Iterator end() const { return Iterator(Nodes().subspan(size_)); }
  std::optional<DevicePathNode> First() const;
  std::optional<DevicePathNode> Last() const;

 private:
  DevicePathView(Bytes bytes, size_t size) : bytes_(bytes), size_(size) {}

  Bytes bytes_;
  size_t size_ = 0;
};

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
