/*
 * Rebuilds the boot order around the boot target. BootOptionsPrepare picks the first partition
 * that holds the target file, writes a load option for it, then filters the old order through
 * IsFirmwareMenu and writes the result back last. The outcome lives in firmware variables alone,
 * so a repeated run over the same disks arrives at the same order.
 */
#include "board/boot_options.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "board/board_settings.h"
#include "platform/services/device_path.h"
#include "platform/services/load_option.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/file_system.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::board {
namespace {

constexpr uint32_t kOptionAttributes = efi::variable_attribute::kNonVolatile |
                                       efi::variable_attribute::kBootServiceAccess |
                                       efi::variable_attribute::kRuntimeAccess;

// A partition's path holds a hard-drive media node.
bool IsPartition(efi::Handle handle) {
  auto raw = fw::HandleProtocol<efi::DevicePathProtocol>(handle, efi::kDevicePathProtocolGuid);
  if (!raw) return false;
  auto path = fw::DevicePathView::Of(*raw);
  if (!path) return false;
  for (const fw::DevicePathNode node : *path)
    if (node.Is(efi::device_path::kMedia, efi::device_path::kMediaHardDrive)) return true;
  return false;
}

// Opens the file for reading just to learn whether it exists. The root is closed on both outcomes,
// the file only after a successful open, because its pointer is valid only then.
bool HoldsTarget(efi::Handle handle) {
  auto volume = fw::HandleProtocol<efi::SimpleFileSystemProtocol>(handle, efi::kSimpleFileSystemProtocolGuid);
  if (!volume) return false;
  efi::FileProtocol* root = nullptr;
  if (efi::IsError((*volume)->OpenVolume(*volume, &root))) return false;
  efi::FileProtocol* file = nullptr;
  const std::u16string name(kBootTargetFile);
  const bool found = !efi::IsError(root->Open(root, &file, name.c_str(), efi::file_mode::kRead, 0));
  if (found) file->Close(file);
  root->Close(root);
  return found;
}

// The first Boot#### path whose last node names the host firmware's menu application.
bool IsFirmwareMenu(Bytes loadOption) {
  auto option = fw::ParseLoadOption(loadOption);
  if (!option) return false;
  const auto last = option->path.Last();
  if (!last || !last->Is(efi::device_path::kMedia, efi::device_path::kMediaFirmwareFile)) return false;
  // The size is tested first: a shorter payload would make the comparison read past the node.
  return last->payload.size() >= sizeof(efi::Guid) &&
         std::memcmp(last->payload.data(), &kFirmwareMenuFileGuid, sizeof(efi::Guid)) == 0;
}

// A missing variable gives an empty list. The division drops an odd trailing byte, so a 5-byte
// value yields two numbers and only 4 bytes are copied.
std::vector<uint16_t> BootOrderRead() {
  std::vector<uint16_t> order;
  if (auto value = fw::VariableReadAlloc(u"BootOrder", efi::kGlobalVariableGuid)) {
    order.resize(value->size / sizeof(uint16_t));
    std::memcpy(order.data(), value->data.get(), order.size() * sizeof(uint16_t));
  }
  return order;
}

}  // namespace

Result<void> BootOptionsPrepare() {
  auto volumes = TRY(fw::LocateHandles(efi::kSimpleFileSystemProtocolGuid));
  // The path test comes first, so volumes that are not hard-drive partitions are never opened.
  const auto partition = std::find_if(volumes.begin(), volumes.end(),
                                      [](efi::Handle handle) { return IsPartition(handle) && HoldsTarget(handle); });
  if (partition == volumes.end()) return Fail(status::kNotFound);

  auto path = TRY(fw::FilePathDevicePath(*partition, kBootTargetFile));
  // The added header is the path's end node, which the stored option needs to be complete.
  const size_t pathSize = TRY(fw::DevicePathSize(path.get())) + fw::kNodeHeaderSize;
  const std::vector<uint8_t> option =
      fw::SerializeLoadOption(fw::load_option_attribute::kActive, kBootTargetDescription,
                              Bytes(reinterpret_cast<uint8_t*>(path.get()), pathSize));
  const std::u16string name = fw::LoadOptionName(u"Boot", kBootTargetOption);
  // Written ahead of the order, so a failure here leaves "BootOrder" as it was instead of naming
  // an option that was not stored.
  TRY(fw::VariableWrite(name.c_str(), efi::kGlobalVariableGuid, kOptionAttributes, option));

  // The target leads and the others keep their sequence. With target T, an old order of 3, T, 5
  // where 5 is the firmware menu becomes T, 3, and Boot0005 is deleted.
  std::vector<uint16_t> order{kBootTargetOption};
  for (uint16_t number : BootOrderRead()) {
    if (number == kBootTargetOption) continue;
    const std::u16string other = fw::LoadOptionName(u"Boot", number);
    auto value = fw::VariableReadAlloc(other.c_str(), efi::kGlobalVariableGuid);
    // An option that can't be read or parsed is not taken for the menu and keeps its place.
    if (value && IsFirmwareMenu(value->bytes())) {
      // Writing no data deletes the variable.
      TRY(fw::VariableWrite(other.c_str(), efi::kGlobalVariableGuid, kOptionAttributes, {}));
      continue;
    }
    order.push_back(number);
  }
  return fw::VariableWrite(u"BootOrder", efi::kGlobalVariableGuid, kOptionAttributes,
                           AsBytes(order.data(), order.size() * sizeof(uint16_t)));
}

}  // namespace vorn::board
