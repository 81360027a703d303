#include "core/boot/drive_names.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/boot/boot_device.h"
#include "core/boot/boot_options.h"
#include "core/hii/config_access.h"
#include "core/hii/hii_strings.h"
#include "core/platform/platform_settings.h"
#include "platform/base/format.h"
#include "platform/services/device_path.h"
#include "platform/uefi/protocols/block_io.h"
#include "platform/uefi/protocols/disk_info.h"
#include "platform/uefi/protocols/file_system.h"
#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/protocols/pci_io.h"
#include "resources/string_tokens.h"

namespace vorn::engine {
namespace {

namespace dp = efi::device_path;

// Messaging sub-types that name a legacy device, beside those device_path.h declares.
namespace messaging {
inline constexpr uint8_t kFibreChannel = 0x03;
inline constexpr uint8_t k1394 = 0x04;
inline constexpr uint8_t kI2o = 0x06;
inline constexpr uint8_t kInfiniBand = 0x09;
inline constexpr uint8_t kMac = 0x0B;
inline constexpr uint8_t kIpv4 = 0x0C;
inline constexpr uint8_t kIpv6 = 0x0D;
inline constexpr uint8_t kUart = 0x0E;
inline constexpr uint8_t kUsbLogicalUnit = 0x11;
inline constexpr uint8_t kIscsi = 0x13;
}  // namespace messaging
// The legacy disk node of a platform's CSM.
constexpr uint8_t kLegacyDiskSubType = 0x09;

constexpr uint16_t kUnknownBlockSize = 0xFFFF;
constexpr unsigned kBytesPerMegabyteShift = 20;
constexpr size_t kSizeLabelCharacters = 19;
constexpr size_t kLegacyNameCharacters = LegacyDeviceEntry::kNameLength;

// ---- Disks ------------------------------------------------------------------------------------

efi::BlockIoMedia* MediaOf(efi::Handle handle) {
  auto blocks = fw::HandleProtocol<efi::BlockIoProtocol>(handle, efi::kBlockIoProtocolGuid);
  return blocks ? (*blocks)->media : nullptr;
}

std::optional<efi::Handle> LocateOnPath(const efi::Guid& protocol, const efi::DevicePathProtocol* path) {
  auto* remaining = const_cast<efi::DevicePathProtocol*>(path);
  efi::Handle handle = nullptr;
  if (path == nullptr || efi::IsError(fw::Boot().LocateDevicePath(&protocol, &remaining, &handle))) return std::nullopt;
  return handle;
}

std::optional<fw::DevicePathView> PathOf(efi::Handle handle) {
  auto path = fw::HandleProtocol<efi::DevicePathProtocol>(handle, efi::kDevicePathProtocolGuid);
  if (!path) return std::nullopt;
  auto view = fw::DevicePathView::Of(*path);
  if (!view) return std::nullopt;
  return *view;
}

// The path's first `nodes` nodes, ended.
std::vector<uint8_t> PathPrefix(const fw::DevicePathView& path, size_t nodes) {
  std::vector<uint8_t> prefix;
  for (const fw::DevicePathNode& node : path) {
    if (nodes-- == 0) break;
    prefix.insert(prefix.end(), node.whole.begin(), node.whole.end());
  }
  const uint8_t end[] = {dp::kEnd, dp::kEndEntire, uint8_t(fw::kNodeHeaderSize), 0};
  prefix.insert(prefix.end(), std::begin(end), std::end(end));
  return prefix;
}

size_t NodeCount(const fw::DevicePathView& path) {
  size_t count = 0;
  for (const fw::DevicePathNode& node : path) {
    static_cast<void>(node);
    ++count;
  }
  return count;
}

const efi::DevicePathProtocol* AsPath(const std::vector<uint8_t>& bytes) {
  return reinterpret_cast<const efi::DevicePathProtocol*>(bytes.data());
}

bool IsStorageNode(const fw::DevicePathNode& node) {
  if (node.Is(dp::kBbs, kLegacyDiskSubType)) return true;
  return node.type == dp::kMessaging && (node.subType == dp::kMessagingAtapi || node.subType == dp::kMessagingUsb ||
                                         node.subType == dp::kMessagingSata || node.subType == dp::kMessagingNvme);
}

// ---- SATA ports ----------------------------------------------------------------------------------

// The board's port order on the chipset's own SATA controllers: channel n is port kChipsetPorts[n] - 1.
constexpr std::array<uint8_t, 8> kChipsetPorts = {1, 2, 5, 6, 3, 4, 7, 8};
constexpr std::array<uint32_t, 5> kChipsetSataIds = {0x43B51022, 0x43B61022, 0x43B71022, 0x43B81022, 0x43C81022};
constexpr std::array<uint16_t, 2> kAddInSataDevices = {0x7901, 0x7904};
constexpr std::array<uint8_t, 6> kAtapiPorts = {0, 1, 2, 3, 4, 5};
constexpr uint8_t kAtapiSecondFunction = 5;  // its ports follow the first function's four
constexpr uint8_t kAtapiSecondFunctionShift = 4;
// A channel number no SATA controller has.
constexpr uint32_t kMaxSataChannels = 32;
constexpr uint8_t kAddInSataDevice = 0x11;

template <typename T, size_t N>
bool OneOf(const std::array<T, N>& values, T value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

std::optional<uint32_t> ControllerId(efi::Handle disk) {
  const auto path = PathOf(disk);
  if (!path) return std::nullopt;
  const auto controller = LocateOnPath(efi::kPciIoProtocolGuid, path->get());
  if (!controller) return std::nullopt;
  auto pci = fw::HandleProtocol<efi::PciIoProtocol>(*controller, efi::kPciIoProtocolGuid);
  if (!pci) return std::nullopt;
  uint32_t id = 0;
  if (efi::IsError((*pci)->pci.Read(*pci, efi::PciIoWidth::Uint32, efi::pci_config::kVendorDevice, 1, &id)))
    return std::nullopt;
  return id;
}

uint8_t M2WhenChannel(uint32_t channel, uint32_t m2Channel) {
  return channel == m2Channel ? kM2SocketPort : uint8_t(channel);
}

// ---- Legacy device names ---------------------------------------------------------------------------

template <typename... Args>
std::optional<std::u16string> NameFromString(efi::StringId token, const Args&... args) {
  auto format = HiiStringGet(EnginePackage(), token);
  if (!format) return std::nullopt;
  std::u16string name = WideFormat(*format, args...);
  if (name.size() > kLegacyNameCharacters) name.resize(kLegacyNameCharacters);
  return name;
}

// A node's field at `at` (counted from the node's start); nothing for a node too short for it.
template <typename T>
std::optional<T> Field(const fw::DevicePathNode& node, size_t at) {
  ByteReader in(node.whole);
  if (!in.Seek(at)) return std::nullopt;
  auto value = in.template Struct<T>();
  if (!value) return std::nullopt;
  return *value;
}

// A MAC address in hexadecimal: six bytes for Ethernet, all 32 for other interface types.
std::optional<std::string> MacText(const fw::DevicePathNode& node) {
  constexpr size_t kAddressAt = 4;
  constexpr size_t kAddressSize = 32;
  constexpr size_t kInterfaceTypeAt = kAddressAt + kAddressSize;
  constexpr size_t kEthernetSize = 6;
  const auto interfaceType = Field<uint8_t>(node, kInterfaceTypeAt);
  if (!interfaceType) return std::nullopt;
  const size_t size = *interfaceType <= 1 ? kEthernetSize : kAddressSize;
  std::string text;
  for (size_t i = 0; i < size; ++i) text += AsciiFormat("%02x", unsigned(node.whole[kAddressAt + i]));
  return text;
}

std::optional<std::u16string> AtapiName(const fw::DevicePathNode& node, uint64_t bbsIndex, const BbsTable& table) {
  const auto primarySecondary = Field<uint8_t>(node, 4);
  const auto slaveMaster = Field<uint8_t>(node, 5);
  if (!primarySecondary || !slaveMaster) return std::nullopt;
  const uint32_t g = 2u * *primarySecondary + *slaveMaster;
  // BBS index a sits on channel (a - 1) / 2, the master for odd a.
  if (bbsIndex != 0) {
    const auto sata =
        table.IdentifyWord(size_t((bbsIndex - 1) / 2), bbsIndex % 2 == 0, efi::ata_identify::kSataCapabilities);
    if (sata && *sata != efi::ata_identify::kNotReported &&
        (*sata & (efi::ata_identify::kSataGen1 | efi::ata_identify::kSataGen2)) != 0)
      return NameFromString(strings::kAtaSataPort, g);
  }
  constexpr efi::StringId kPositions[] = {strings::kAtaPrimaryMaster, strings::kAtaPrimarySlave,
                                          strings::kAtaSecondaryMaster, strings::kAtaSecondarySlave};
  if (g >= std::size(kPositions)) return std::nullopt;
  return NameFromString(kPositions[g]);
}

std::optional<std::u16string> UsbClassName(const fw::DevicePathNode& node) {
  constexpr uint8_t kPhysicalClass = 0x05;
  constexpr uint8_t kMassStorageClass = 0x08;
  const auto deviceClass = Field<uint8_t>(node, 8);
  if (!deviceClass) return std::nullopt;
  const efi::StringId token = *deviceClass == kPhysicalClass      ? strings::kDeviceUsbPhysical
                              : *deviceClass == kMassStorageClass ? strings::kDeviceUsbMassStorage
                                                                  : strings::kDeviceUsbClass;
  return NameFromString(token, *deviceClass);
}

template <typename T>
std::optional<std::u16string> NameWithField(const fw::DevicePathNode& node, size_t at, efi::StringId token) {
  const auto value = Field<T>(node, at);
  if (!value) return std::nullopt;
  return NameFromString(token, *value);
}

std::optional<std::u16string> NodeName(const fw::DevicePathNode& node, uint64_t bbsIndex, const BbsTable& table) {
  switch (node.subType) {
    case dp::kMessagingAtapi: return AtapiName(node, bbsIndex, table);
    case dp::kMessagingScsi: {
      const auto target = Field<uint16_t>(node, 4);
      const auto lun = Field<uint16_t>(node, 6);
      if (!target || !lun) return std::nullopt;
      return NameFromString(strings::kDeviceScsi, *target, *lun);
    }
    case messaging::kFibreChannel: {
      const auto name = Field<uint64_t>(node, 8);
      const auto lun = Field<uint64_t>(node, 16);
      if (!name || !lun) return std::nullopt;
      return NameFromString(strings::kDeviceFibreChannel, *name, *lun);
    }
    case messaging::k1394: return NameFromString(strings::kDevice1394);
    case dp::kMessagingUsb: return NameWithField<uint8_t>(node, 4, strings::kDeviceUsbPort);
    case messaging::kI2o: return NameWithField<uint32_t>(node, 4, strings::kDeviceI2o);
    case messaging::kInfiniBand: return NameWithField<uint64_t>(node, 40, strings::kDeviceInfiniBand);
    case dp::kMessagingVendor: return NameFromString(strings::kDeviceVendor);
    case messaging::kMac: {
      const auto mac = MacText(node);
      if (!mac) return std::nullopt;
      return NameFromString(strings::kDeviceMac, *mac);
    }
    case messaging::kIpv4: return NameWithField<uint16_t>(node, 12, strings::kDeviceIpv4);
    case messaging::kIpv6: return NameWithField<uint16_t>(node, 36, strings::kDeviceIpv6);
    case messaging::kUart: return NameWithField<uint64_t>(node, 8, strings::kDeviceUart);
    case dp::kMessagingUsbClass: return UsbClassName(node);
    case messaging::kUsbLogicalUnit: return NameWithField<uint8_t>(node, 4, strings::kDeviceUsbLogicalUnit);
    case dp::kMessagingSata: return NameWithField<uint16_t>(node, 4, strings::kDeviceUsbSata);
    case messaging::kIscsi: return NameWithField<uint64_t>(node, 8, strings::kDeviceUsbIscsi);
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<std::u16string> DriveSizeLabel(const efi::DevicePathProtocol* path) {
  auto view = fw::DevicePathView::Of(path);
  if (!view) return std::nullopt;
  // Every storage node leads to the same disk: the one the whole path names.
  for (const fw::DevicePathNode& node : *view)
    if (IsStorageNode(node)) return DiskSizeLabel(path);
  return std::nullopt;
}

std::optional<std::u16string> DiskSizeLabel(const efi::DevicePathProtocol* path) {
  const auto handle = LocateOnPath(efi::kBlockIoProtocolGuid, path);
  if (!handle) return std::nullopt;
  const efi::BlockIoMedia* media = MediaOf(DiskHandleOfPartition(*handle));
  if (media == nullptr || !media->mediaPresent || media->blockSize == kUnknownBlockSize) return std::nullopt;
  const unsigned __int128 bytes = (unsigned __int128)(media->lastBlock) + 1;
  const auto megabytes = uint64_t((bytes * media->blockSize) >> kBytesPerMegabyteShift);
  std::u16string label = WideFormat(u" (%dMB) ", megabytes);
  if (label.size() > kSizeLabelCharacters) label.resize(kSizeLabelCharacters);
  return label;
}

efi::Handle DiskHandleOfPartition(efi::Handle handle) {
  const efi::BlockIoMedia* media = MediaOf(handle);
  if (media == nullptr || !media->logicalPartition) return handle;
  const auto path = PathOf(handle);
  if (!path) return handle;
  for (size_t nodes = NodeCount(*path); nodes-- > 0;) {
    const std::vector<uint8_t> shorter = PathPrefix(*path, nodes);
    const auto parent = LocateOnPath(efi::kBlockIoProtocolGuid, AsPath(shorter));
    if (!parent) return handle;
    const efi::BlockIoMedia* parentMedia = MediaOf(*parent);
    if (parentMedia == nullptr) return handle;
    if (!parentMedia->logicalPartition) return *parent;
  }
  return handle;
}

std::u16string DriveModelText(efi::Handle handle) {
  const efi::Handle disk = DiskHandleOfPartition(handle);
  std::optional<std::u16string> name;
  if (auto own = ControllerNameGet(disk, nullptr); own && own->name) name = own->name;
  if (!name) {
    if (const auto path = PathOf(disk)) {
      for (size_t nodes = NodeCount(*path); !name && nodes-- > 0;) {
        const std::vector<uint8_t> shorter = PathPrefix(*path, nodes);
        const auto parent = LocateOnPath(efi::kDevicePathProtocolGuid, AsPath(shorter));
        if (!parent) break;
        if (auto asChild = ControllerNameGet(*parent, disk); asChild && asChild->name) name = asChild->name;
      }
    }
  }
  if (!name) return {};
  std::u16string model = name->substr(0, kDriveModelCharacters);
  while (!model.empty() && model.back() == u' ') model.pop_back();
  return model;
}

uint8_t SataPortIndex(efi::Handle disk) {
  const auto path = PathOf(disk);
  if (!path) return kUnknownPort;
  std::optional<fw::DevicePathNode> pciNode;
  std::optional<fw::DevicePathNode> messagingNode;
  for (const fw::DevicePathNode& node : *path) {
    if (node.Is(dp::kHardware, dp::kHardwarePci)) pciNode = node;
    if (node.type == dp::kMessaging) messagingNode = node;
  }
  auto info = fw::HandleProtocol<efi::DiskInfoProtocol>(disk, efi::kDiskInfoProtocolGuid);
  if (!info || !pciNode || !messagingNode) return kUnknownPort;
  uint32_t channel = 0;
  uint32_t device = 0;
  if (efi::IsError((*info)->WhichIde(*info, &channel, &device)) || channel >= kMaxSataChannels || device > 1)
    return kUnknownPort;
  const auto function = Field<uint8_t>(*pciNode, 4);
  const auto pciDevice = Field<uint8_t>(*pciNode, 5);
  if (!function || !pciDevice) return kUnknownPort;

  if (messagingNode->subType == dp::kMessagingNvme) return kUnknownPort;
  if (messagingNode->subType == dp::kMessagingAtapi) {
    const size_t index = channel + 2 * device + (*function == kAtapiSecondFunction ? kAtapiSecondFunctionShift : 0);
    return index < kAtapiPorts.size() ? kAtapiPorts[index] : kUnknownPort;
  }
  const auto id = ControllerId(disk);
  if (!id) return kUnknownPort;
  const auto deviceId = uint16_t(*id >> 16);
  if (*pciDevice == 0 && *function == 1 && OneOf(kChipsetSataIds, *id))
    return channel < kChipsetPorts.size() ? uint8_t(kChipsetPorts[channel] - 1) : kUnknownPort;
  if (*pciDevice == kAddInSataDevice && *function == 0) return M2WhenChannel(channel, 1);
  if (*pciDevice == 0 && *function == 2 && OneOf(kAddInSataDevices, deviceId)) return M2WhenChannel(channel, 3);
  if (*pciDevice == 0 && *function == 0 && OneOf(kAddInSataDevices, deviceId)) return M2WhenChannel(channel, 1);
  return kUnknownPort;
}

std::optional<std::u16string> HardDriveOptionName(const efi::DevicePathProtocol* shortPath,
                                                  std::u16string_view description) {
  auto full = HardDriveShortPathExpand(shortPath);
  if (!full) return std::nullopt;
  if (!LocateOnPath(efi::kSimpleFileSystemProtocolGuid, full->get()))
    return WideFormat(u"%s (Drive not present)", description);
  const auto partition = LocateOnPath(efi::kBlockIoProtocolGuid, full->get());
  if (!partition) return std::nullopt;
  const efi::Handle disk = DiskHandleOfPartition(*partition);
  if (disk == *partition) return std::nullopt;
  const std::u16string model = DriveModelText(disk);
  const uint8_t port = SataPortIndex(disk);
  if (port == kUnknownPort)
    return model.empty() ? WideFormat(u"%s", description) : WideFormat(u"%s (%s)", description, model);
  if (port == kM2SocketPort) return WideFormat(u"%s (%s%s)", description, u"M.2: ", model);
  return WideFormat(u"%s (SATA6G_%d: %s)", description, port + 1, model);
}

void HardDriveOptionNamesRefresh() {
  for (BootOptionRecord& option : EngineBootOptions().boot) {
    const auto first = option.Path().First();
    if (!first || !first->Is(dp::kMedia, dp::kMediaHardDrive)) continue;
    const auto name = HardDriveOptionName(option.PathPointer(), option.description);
    if (!name) continue;
    // Setup can be entered again after a failed boot: a name that already carries the drive's
    // facts keeps them once.
    const std::u16string_view added =
        std::u16string_view(*name).substr(std::min(option.description.size(), name->size()));
    if (!added.empty() && option.description.ends_with(added)) continue;
    option.description = *name;
  }
}

std::optional<std::u16string> BbsDeviceName(efi::Handle device, uint64_t bbsIndex, const BbsTable& table) {
  const auto path = device == nullptr ? std::nullopt : PathOf(device);
  if (!path) return std::nullopt;
  std::optional<std::u16string> name;
  for (const fw::DevicePathNode& node : *path) {
    if (node.type != dp::kMessaging) continue;
    if (auto named = NodeName(node, bbsIndex, table)) name = std::move(named);
  }
  return name;
}

}  // namespace vorn::engine
