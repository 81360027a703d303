#include "board/partition_options.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/services/device_path.h"
#include "platform/services/firmware.h"
#include "platform/services/load_option.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/file_system.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::board {
namespace {

namespace dp = efi::device_path;

constexpr uint32_t kOptionAttributes = efi::variable_attribute::kNonVolatile |
                                       efi::variable_attribute::kBootServiceAccess |
                                       efi::variable_attribute::kRuntimeAccess;
constexpr char16_t kBootPrefix[] = u"Boot";
constexpr size_t kNumberDigits = 4;
// A hard-drive node names its partition by number, signature and signature type.
constexpr size_t kPartitionNumberAt = 0;
constexpr size_t kSignatureAt = 20;
constexpr size_t kSignatureTypeAt = 37;
constexpr size_t kHardDrivePayload = 38;
constexpr size_t kSignatureSize = 16;
constexpr size_t kFileSystemInfoRoom = 512;
constexpr std::u16string_view kUnnamedDevice = u"UEFI Device";

struct StoredOption {
  uint16_t number;
  std::u16string name;
  std::vector<uint8_t> value;
};

std::optional<uint16_t> BootNumberOf(std::u16string_view name) {
  const std::u16string_view prefix(kBootPrefix);
  if (name.size() != prefix.size() + kNumberDigits || name.substr(0, prefix.size()) != prefix) return std::nullopt;
  uint16_t number = 0;
  for (char16_t c : name.substr(prefix.size())) {
    uint8_t digit = 0;
    if (c >= u'0' && c <= u'9')
      digit = uint8_t(c - u'0');
    else if (c >= u'A' && c <= u'F')
      digit = uint8_t(c - u'A' + 10);
    else if (c >= u'a' && c <= u'f')
      digit = uint8_t(c - u'a' + 10);
    else
      return std::nullopt;
    number = uint16_t(number << 4 | digit);
  }
  return number;
}

std::vector<StoredOption> StoredBootOptions() {
  std::vector<StoredOption> options;
  // Names first: variables are not read or written while the store is walked.
  fw::ForEachVariableName([&](const efi::Char16* name, const efi::Guid& vendor) {
    if (vendor != efi::kGlobalVariableGuid) return;
    if (auto number = BootNumberOf(name)) options.push_back({*number, name, {}});
  });
  for (auto& option : options) {
    if (auto value = fw::VariableReadAlloc(option.name.c_str(), efi::kGlobalVariableGuid))
      option.value.assign(value->data.get(), value->data.get() + value->size);
  }
  return options;
}

std::vector<uint16_t> ReadBootOrder() {
  auto value = fw::VariableReadAlloc(u"BootOrder", efi::kGlobalVariableGuid);
  if (!value) return {};
  std::vector<uint16_t> order(value->size / sizeof(uint16_t));
  if (!order.empty()) std::memcpy(order.data(), value->data.get(), order.size() * sizeof(uint16_t));
  return order;
}

Result<void> WriteBootOrder(const std::vector<uint16_t>& order) {
  return fw::VariableWrite(u"BootOrder", efi::kGlobalVariableGuid, kOptionAttributes,
                           AsBytes(order.data(), order.size() * sizeof(uint16_t)));
}

bool StartsFirmwareApplication(const fw::LoadOption& option) {
  for (const fw::DevicePathNode& node : option.path)
    if (node.Is(dp::kMedia, dp::kMediaFirmwareFile)) return true;
  return false;
}

bool SamePartition(Bytes a, Bytes b) {
  return a.size() >= kHardDrivePayload && b.size() >= kHardDrivePayload &&
         std::memcmp(a.data() + kPartitionNumberAt, b.data() + kPartitionNumberAt, sizeof(uint32_t)) == 0 &&
         a[kSignatureTypeAt] == b[kSignatureTypeAt] &&
         std::memcmp(a.data() + kSignatureAt, b.data() + kSignatureAt, kSignatureSize) == 0;
}

// The option leads to the file system: its path starts with the file system's, or it is the short
// form of the same partition.
bool LeadsTo(const fw::LoadOption& option, const fw::DevicePathView& fileSystem) {
  const Bytes mine = fileSystem.Nodes();
  const Bytes theirs = option.path.Nodes();
  if (!mine.empty() && theirs.size() >= mine.size() && std::equal(mine.begin(), mine.end(), theirs.begin()))
    return true;
  const auto first = option.path.First();
  const auto last = fileSystem.Last();
  return first && last && first->Is(dp::kMedia, dp::kMediaHardDrive) && last->Is(dp::kMedia, dp::kMediaHardDrive) &&
         SamePartition(first->payload, last->payload);
}

std::u16string VolumeLabel(efi::Handle handle) {
  auto fs = fw::HandleProtocol<efi::SimpleFileSystemProtocol>(handle, efi::kSimpleFileSystemProtocolGuid);
  if (!fs) return {};
  efi::FileProtocol* root = nullptr;
  if (efi::IsError((*fs)->OpenVolume(*fs, &root))) return {};
  alignas(8) uint8_t info[kFileSystemInfoRoom] = {};
  uintptr_t size = sizeof info - sizeof(char16_t);  // room for a terminator of our own
  const efi::Status read = root->GetInfo(root, &efi::kFileSystemInfoGuid, &size, info);
  root->Close(root);
  if (efi::IsError(read) || size <= offsetof(efi::FileSystemInfo, volumeLabel)) return {};
  std::u16string label;
  for (size_t at = offsetof(efi::FileSystemInfo, volumeLabel); at + sizeof(char16_t) <= size; at += sizeof(char16_t)) {
    char16_t c;
    std::memcpy(&c, info + at, sizeof c);
    if (c == 0) break;
    label.push_back(c);
  }
  while (!label.empty() && label.back() == u' ') label.pop_back();
  return label;
}

std::optional<uint16_t> FreeNumber(const std::vector<StoredOption>& options, const std::vector<uint16_t>& taken) {
  for (uint32_t n = 0; n <= 0xFFFF; ++n) {
    const auto number = uint16_t(n);
    const bool used =
        std::any_of(options.begin(), options.end(), [&](const StoredOption& o) { return o.number == number; }) ||
        std::find(taken.begin(), taken.end(), number) != taken.end();
    if (!used) return number;
  }
  return std::nullopt;
}

}  // namespace

Result<void> DropFirmwareMenuOptions() {
  std::vector<uint16_t> order = ReadBootOrder();
  const size_t listed = order.size();
  Result<void> outcome = Ok();
  for (const StoredOption& stored : StoredBootOptions()) {
    auto option = fw::ParseLoadOption(Bytes(stored.value.data(), stored.value.size()));
    if (!option || !StartsFirmwareApplication(*option)) continue;
    if (auto deleted = fw::VariableWrite(stored.name.c_str(), efi::kGlobalVariableGuid, 0, {}); !deleted)
      outcome = deleted;
    std::erase(order, stored.number);
  }
  if (order.size() != listed) TRY(WriteBootOrder(order));
  return outcome;
}

Result<std::vector<uint16_t>> MakePartitionBootOptions() {
  const std::vector<StoredOption> stored = StoredBootOptions();
  std::vector<fw::LoadOption> options;
  for (const StoredOption& option : stored)
    if (auto parsed = fw::ParseLoadOption(Bytes(option.value.data(), option.value.size()))) options.push_back(*parsed);

  std::vector<uint16_t> made;
  auto fileSystems = fw::LocateHandles(efi::kSimpleFileSystemProtocolGuid);
  if (!fileSystems) return made;
  for (efi::Handle handle : *fileSystems) {
    // A medium's file system sits on its block device; others (a firmware's own) are no partitions.
    if (!fw::HandleProtocolRaw(handle, efi::kBlockIoProtocolGuid)) continue;
    auto path = fw::HandleProtocol<efi::DevicePathProtocol>(handle, efi::kDevicePathProtocolGuid);
    if (!path) continue;
    auto view = fw::DevicePathView::Of(*path);
    if (!view || view->Empty()) continue;
    if (std::any_of(options.begin(), options.end(), [&](const fw::LoadOption& o) { return LeadsTo(o, *view); }))
      continue;
    const auto number = FreeNumber(stored, made);
    if (!number) break;
    std::u16string description = VolumeLabel(handle);
    if (description.empty()) description = kUnnamedDevice;
    const auto value = fw::SerializeLoadOption(fw::load_option_attribute::kActive, description, view->WithEnd());
    const auto name = fw::LoadOptionName(kBootPrefix, *number);
    TRY(fw::VariableWrite(name.c_str(), efi::kGlobalVariableGuid, kOptionAttributes,
                          Bytes(value.data(), value.size())));
    made.push_back(*number);
  }
  if (!made.empty()) {
    std::vector<uint16_t> order = ReadBootOrder();
    order.insert(order.end(), made.begin(), made.end());
    TRY(WriteBootOrder(order));
  }
  return made;
}

}  // namespace vorn::board
