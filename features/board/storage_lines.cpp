/*
 * Works out which board port each disk hangs on and keeps one coloured text line for each port.
 * StorageScan sets the lines to "N/A", picks the platform row that matches the processor, and
 * passes the disk handles one by one to ScanDisk. There a disk goes from the PCI node in its
 * device path to a controller, then to that controller's mode, a port, and the model and capacity
 * from its IDENTIFY data. A disk that fails at a step leaves its line as it was. The lines are
 * held in one static object that StorageLineText reads, and they are empty until the first scan.
 */
#include "features/board/storage_lines.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "core/platform/platform_hooks.h"
#include "features/board/board_info.h"
#include "features/board/board_registers.h"
#include "platform/base/bytes.h"
#include "platform/base/format.h"
#include "platform/hw/hardware.h"
#include "platform/services/device_path.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/device_path.h"
#include "platform/uefi/protocols/disk_info.h"

namespace vorn::features {
namespace {

namespace reg = board_registers;

// Counts the colour escapes along with the visible text, since LineOf cuts the joined string.
constexpr size_t kLineCapacity = 127;
constexpr std::u16string_view kNotAvailable = u"N/A";

// ---- The platforms this scan knows -------------------------------------------------------------

constexpr uint32_t kExtendedSignatureLeaf = 0x80000001;
// Keeps the family and extended model bits and drops the model and stepping nibbles, so 0x00800F11
// is compared as 0x00800F00 and one row covers a range of processors.
constexpr uint32_t kSignatureMask = 0x0FFF0F00;
constexpr unsigned kPackageShift = 28;
constexpr uint32_t kDesktopPackage = 2;

struct PciFunction {
  uint8_t device, function;
  friend bool operator==(const PciFunction&, const PciFunction&) = default;
};

// Where a platform's processor SATA controller sits: on bus 0 itself, or behind a bridge whose
// secondary bus carries it.
struct PlatformRow {
  uint32_t signature;
  // Compared with the first PCI node of a disk's path, so where behindBridge is set this is the
  // bridge and not the controller.
  PciFunction processorSata;
  bool behindBridge;
  PciFunction modeFunction;  // on bus 0, or on the bridge's secondary bus
  PciFunction chipsetBridge;
  // The processor controller's channel that is wired to the M.2 slot, in modes other than IDE.
  uint32_t m2Port;
};
constexpr PlatformRow kPlatforms[] = {
    {0x00660F00, {0x11, 0}, false, {0x11, 0}, {2, 4}, 1},
    {0x00800F00, {8, 1}, true, {0, 2}, {1, 3}, 3},
    {0x00810F00, {8, 2}, true, {0, 0}, {1, 2}, 1},
};

// Offset in a PCI bridge's configuration header of the bus number behind it, which is read at run
// time because buses are numbered during enumeration.
constexpr uint16_t kSecondaryBus = 0x19;
constexpr uint16_t kModeByte = 0x0A;  // the SATA controller's sub-class: 1 is IDE
constexpr uint8_t kIdeMode = 1;

// The chipset's port of each channel, counted from 1, in AHCI and RAID modes.
constexpr std::array<uint32_t, 8> kChipsetPortMap = {1, 2, 5, 6, 3, 4, 7, 8};
constexpr uint16_t kChipsetVendor = 0x1022;
constexpr uint16_t kChipsetDevices[] = {0x43B0, 0x43B1, 0x43B2, 0x43B3, 0x43C6};
constexpr uint8_t kNoBridge = 0xFF;
// Chipset bridges by index: bus 0 device 2 functions 1-5, then device 1 functions 1-7.
constexpr uint8_t kDevice2Bridges = 5, kBridgeCount = 12;
constexpr PciFunction kChipsetModeFunction{0, 1};

// ---- IDENTIFY data -----------------------------------------------------------------------------

namespace identify {
// These are indexes of 16-bit words in the IDENTIFY block and not byte offsets.
constexpr size_t kConfiguration = 0, kModelFirst = 27, kModelWords = 20, kSectors28 = 60, kCommandSets = 83;
constexpr size_t kSectors48 = 100, kSectorSize = 106, kLogicalSectorWords = 117;
constexpr uint16_t kAtapi = 1u << 15, kLba48 = 1u << 10;
constexpr uint16_t kSectorSizeValid = 1u << 14, kSectorSizeInvalid = 1u << 15, kLargeLogicalSector = 1u << 12;
constexpr size_t kWords = 256;
constexpr uint32_t kSize = kWords * sizeof(uint16_t);
constexpr uint32_t kLargestSize = 4096;  // a retry with more than this is not believed
}  // namespace identify
// Used unless the disk reports a larger logical sector.
constexpr uint64_t kSectorBytes = 512;
// Decimal units, as on disk labels, and not powers of 1024.
constexpr uint64_t kGigabyte = 1000000000, kTenthGigabyte = 100000000;

struct Lines {
  std::array<std::u16string, kStorageLineCount> text;
};
Lines& Stored() {
  static Lines& lines = *new Lines;  // lives as long as the driver
  return lines;
}

std::u16string Label(size_t port) {
  // Ports are counted from 0 here and from 1 on screen: port 0 reads "SATA6G_1", while port 4 is
  // the M.2 line.
  return port == kM2Line ? std::u16string(u"M.2: ") : WideFormat(u"SATA6G_%d: ", unsigned(port + 1));
}
std::u16string LineOf(std::u16string_view label, std::u16string_view value) {
  std::u16string line =
      std::u16string(kLabelColour) + std::u16string(label) + std::u16string(kValueColour) + std::u16string(value);
  if (line.size() > kLineCapacity) line.resize(kLineCapacity);
  return line;
}

std::optional<const PlatformRow*> ThisPlatform() {
  const hw::CpuidResult id = hw::Current().Cpuid(kExtendedSignatureLeaf, 0);
  for (const PlatformRow& row : kPlatforms)
    if ((id.eax & kSignatureMask) == row.signature && (id.ebx >> kPackageShift) == kDesktopPackage) return &row;
  return std::nullopt;
}

// Takes the first PCI node, the one nearest the root. For a controller behind a bridge that is the
// bridge on bus 0, which is why the platform rows can be matched without knowing any bus number.
std::optional<PciFunction> FirstPciNode(efi::Handle disk) {
  auto raw = fw::HandleProtocol<efi::DevicePathProtocol>(disk, efi::kDevicePathProtocolGuid);
  if (!raw) return std::nullopt;
  auto path = fw::DevicePathView::Of(*raw);
  if (!path) return std::nullopt;
  for (const fw::DevicePathNode node : *path) {
    if (!node.Is(efi::device_path::kHardware, efi::device_path::kHardwarePci)) continue;
    ByteReader in(node.payload);
    // The payload of a PCI node holds the function before the device.
    const auto function = in.U8();
    const auto device = in.U8();
    if (!function || !device) return std::nullopt;
    return PciFunction{*device, *function};
  }
  return std::nullopt;
}

struct ChipsetRecord {
  uint8_t bridgeIndex;
  uint16_t vendor, device;
};
Result<ChipsetRecord> ParseChipsetRecord(Bytes raw) {
  ByteReader in(raw);
  TRY(in.Skip(kChipsetRecordBridgeIndex));
  const uint8_t index = TRY(in.U8());
  // The reader stands one byte past the index, so 0x25 - 0x1C - 1 = 8 more bytes lead to the ids.
  TRY(in.Skip(kChipsetRecordIds - kChipsetRecordBridgeIndex - sizeof index));
  const uint32_t ids = TRY(in.U32());
  // The low half is the vendor: 0x43B01022 splits into vendor 0x1022 and device 0x43B0.
  return ChipsetRecord{index, uint16_t(ids), uint16_t(ids >> 16)};
}

// The chipset's SATA mode byte, or nothing when the chipset cannot be told (the scan then ends).
std::optional<uint8_t> ChipsetModeByte() {
  auto info = fw::LocateProtocol<ChipsetInfoProtocol>(kChipsetInfoProtocolGuid);
  if (!info || (*info)->record == nullptr) return std::nullopt;
  const auto record = ParseChipsetRecord(Bytes((*info)->record, kChipsetRecordSize));
  if (!record || record->bridgeIndex == kNoBridge || record->bridgeIndex >= kBridgeCount ||
      record->vendor != kChipsetVendor ||
      std::find(std::begin(kChipsetDevices), std::end(kChipsetDevices), record->device) == std::end(kChipsetDevices))
    return std::nullopt;
  const uint8_t index = record->bridgeIndex;
  // Functions count from 1 on both devices: index 0 is device 2 function 1, index 4 is device 2
  // function 5, index 5 is device 1 function 1 and index 11 is device 1 function 7.
  const hw::PciAddress bridge = index < kDevice2Bridges ? hw::PciAddress{0, 2, uint8_t(index + 1)}
                                                        : hw::PciAddress{0, 1, uint8_t(index - kDevice2Bridges + 1)};
  const uint8_t bus = reg::Read8(bridge, kSecondaryBus);
  return reg::Read8({bus, kChipsetModeFunction.device, kChipsetModeFunction.function}, kModeByte);
}

uint8_t ProcessorModeByte(const PlatformRow& row) {
  uint8_t bus = 0;
  // Without a bridge the controller is on bus 0 and the default stands.
  if (row.behindBridge) bus = reg::Read8({0, row.processorSata.device, row.processorSata.function}, kSecondaryBus);
  return reg::Read8({bus, row.modeFunction.device, row.modeFunction.function}, kModeByte);
}

// The line a disk belongs on, from its channel and device, or nothing for a port without one.
std::optional<size_t> PortOf(uint8_t mode, bool chipset, const PlatformRow& row, uint32_t channel, uint32_t device) {
  uint32_t port = 0;
  if (mode == kIdeMode) {
    // In IDE mode a channel carries two devices. Channel 1 device 0 gives 2 and becomes 1, channel
    // 0 device 1 gives 1 and becomes 2, while 0 and 3 stay as they are.
    port = device + 2 * channel;
    if (port == 1 || port == 2) port = 3 - port;  // the second channel's master comes before the first's slave
  } else if (chipset) {
    if (channel >= kChipsetPortMap.size()) return std::nullopt;
    // The map counts from 1 and the lines from 0: channel 4 maps to 3, which is index 2 and the
    // line "SATA6G_3".
    port = kChipsetPortMap[channel] - 1;
  } else {
    // With an m2Port of 1, channel 1 goes to the M.2 line and channel 0 to "SATA6G_1".
    port = channel == row.m2Port ? uint32_t(kM2Line) : channel;
  }
  // The controllers can have more ports than there are lines: chipset channel 3 maps to 6, which
  // gives index 5 and so no line.
  if (port >= kStorageLineCount) return std::nullopt;
  return port;
}

std::optional<std::array<uint16_t, identify::kWords>> ReadIdentify(efi::DiskInfoProtocol& info) {
  if (info.Identify == nullptr) return std::nullopt;
  std::vector<uint8_t> buffer(identify::kSize);
  uint32_t size = identify::kSize;
  efi::Status status = info.Identify(&info, buffer.data(), &size);
  // One retry, with the size the driver asked for, and only if that is larger than the first
  // buffer and within the limit.
  if (status == efi::status::kBufferTooSmall && size > identify::kSize && size <= identify::kLargestSize) {
    buffer.resize(size);
    status = info.Identify(&info, buffer.data(), &size);
  }
  if (efi::IsError(status)) return std::nullopt;
  std::array<uint16_t, identify::kWords> words{};
  // Copies no more than the block, the reported size and the buffer all allow. After a short
  // answer of 300 bytes, the words from 150 on stay zero.
  std::memcpy(words.data(), buffer.data(), std::min<size_t>(identify::kSize, std::min<size_t>(size, buffer.size())));
  return words;
}

void ScanDisk(efi::Handle disk, const PlatformRow& row, bool& stop) {
  const auto pci = FirstPciNode(disk);
  if (!pci) return;
  // The bridge a disk sits behind tells which controller it belongs to; a disk behind neither of
  // the platform's two is passed over.
  const bool chipset = *pci == row.chipsetBridge;
  if (!chipset && !(*pci == row.processorSata)) return;
  uint8_t mode = 0;
  if (chipset) {
    auto raw = fw::HandleProtocol<efi::DevicePathProtocol>(disk, efi::kDevicePathProtocolGuid);
    // Sharing the chipset's bridge is not enough, so a disk whose path the platform hook reports
    // as not the chipset's is left out.
    if (raw && engine::IsNonChipsetStorageController(*raw)) return;
    const auto chipsetMode = ChipsetModeByte();
    if (!chipsetMode) {
      // Without the mode no chipset disk can be given a port, so the whole scan ends; lines filled
      // before this one stay.
      stop = true;
      return;
    }
    mode = *chipsetMode;
  } else {
    mode = ProcessorModeByte(row);
  }
  auto info = fw::HandleProtocol<efi::DiskInfoProtocol>(disk, efi::kDiskInfoProtocolGuid);
  if (!info || (*info)->WhichIde == nullptr) return;
  uint32_t channel = 0, device = 0;
  if (efi::IsError((*info)->WhichIde(*info, &channel, &device))) return;
  const auto port = PortOf(mode, chipset, row, channel, device);
  if (!port) return;
  const auto words = ReadIdentify(**info);
  if (!words) return;
  const bool atapi = ((*words)[identify::kConfiguration] & identify::kAtapi) != 0;
  // An optical drive keeps a SATA label even on the M.2 port.
  const std::u16string label = atapi ? WideFormat(u"SATA6G_%d: ", unsigned(*port + 1)) : Label(*port);
  // If two disks work out to the same port, the later one replaces the earlier.
  Stored().text[*port] = LineOf(label, StorageDiskText(*words));
}

}  // namespace

std::u16string StorageDiskText(const std::array<uint16_t, 256>& words) {
  std::string model;
  for (size_t i = 0; i < identify::kModelWords; ++i) {
    const uint16_t word = words[identify::kModelFirst + i];
    // ATA strings hold two characters in each word with the first in the high byte, so 0x5344
    // reads "SD".
    model.push_back(char(word >> 8));
    model.push_back(char(word & 0xFF));
  }
  // The string has a fixed 40 characters; it is cut at a null first, and then the blanks that pad
  // it are taken off.
  model.resize(strnlen(model.c_str(), model.size()));
  while (!model.empty() && model.back() == ' ') model.pop_back();
  // Returns before the sector words are looked at, as a packet device has no capacity to show.
  if ((words[identify::kConfiguration] & identify::kAtapi) != 0) return WideFormat(u"%a ATAPI", model.c_str());

  uint64_t sectors = 0, sectorBytes = kSectorBytes;
  if ((words[identify::kCommandSets] & identify::kLba48) != 0) {
    // The 48-bit sector count lies in words 100 to 103 with the lowest first, so each word is
    // shifted 16 bits further than the one before.
    for (size_t i = 0; i < 4; ++i) sectors |= uint64_t(words[identify::kSectors48 + i]) << (16 * i);
    const uint16_t sizeWord = words[identify::kSectorSize];
    // Word 106 counts only with bit 14 set and bit 15 clear; bit 12 then says that words 117 and
    // 118 give the logical sector size. A value of 0x5000 passes all three tests.
    if ((sizeWord & identify::kSectorSizeValid) != 0 && (sizeWord & identify::kSectorSizeInvalid) == 0 &&
        (sizeWord & identify::kLargeLogicalSector) != 0)
      sectorBytes = 2 * (uint64_t(words[identify::kLogicalSectorWords]) |
                         uint64_t(words[identify::kLogicalSectorWords + 1]) << 16);
  } else {
    // Disks without 48-bit addressing give the count in words 60 and 61, again with the low word
    // first.
    sectors = uint64_t(words[identify::kSectors28]) | uint64_t(words[identify::kSectors28 + 1]) << 16;
  }
  const uint64_t bytes = sectors * sectorBytes;
  // The single decimal is cut and not rounded: 1953525168 sectors of 512 bytes are 1000204886016
  // bytes, shown as 1000.2GB.
  return WideFormat(u"%a (%d.%dGB)", model.c_str(), bytes / kGigabyte, (bytes % kGigabyte) / kTenthGigabyte);
}

void StorageScan() {
  Lines& lines = Stored();
  // Done before any early return, so that an unknown platform shows "N/A" and a repeated scan
  // keeps nothing from the one before.
  for (size_t i = 0; i < kStorageLineCount; ++i) lines.text[i] = LineOf(Label(i), kNotAvailable);
  const auto row = ThisPlatform();
  if (!row) return;
  auto disks = fw::LocateHandles(efi::kDiskInfoProtocolGuid);
  if (!disks) return;
  bool stop = false;
  for (efi::Handle disk : *disks) {
    ScanDisk(disk, **row, stop);
    if (stop) return;
  }
}

const std::u16string& StorageLineText(size_t index) {
  // Static, because the function returns a reference and an index out of range needs a string that
  // outlives the call.
  static const std::u16string kNone;
  return index < kStorageLineCount ? Stored().text[index] : kNone;
}

}  // namespace vorn::features
