// The rebuild of "LegacyDevOrder" at POST: each BBS option of "BootOrder" takes its group from the
// stored order, devices the user did not disable are enabled again and the disabled ones moved
// last, and each device of the group gets its name.
#include <algorithm>
#include <cstring>

#include "core/boot/drive_names.h"
#include "core/boot/legacy_bios.h"
#include "core/boot/legacy_device_order.h"
#include "core/boot/legacy_order_parts.h"
#include "core/hii/hii_strings.h"
#include "core/save/legacy_order_save.h"
#include "platform/base/format.h"
#include "platform/services/device_path.h"
#include "platform/uefi/protocols/misc.h"
#include "resources/string_tokens.h"

namespace vorn::engine {
namespace {

namespace attribute = efi::variable_attribute;

constexpr uint32_t kNewOrderAttributes =
    attribute::kNonVolatile | attribute::kBootServiceAccess | attribute::kRuntimeAccess;
constexpr uint32_t kCountAttributes = attribute::kBootServiceAccess;
// The legacy disk node a platform's CSM puts on the paths of the disks it found: bus, device and
// function bytes, then the drive number (u64).
constexpr uint8_t kLegacyDiskSubType = 0x09;

constexpr size_t kNameCharacters = LegacyDeviceEntry::kNameLength;
constexpr size_t kNameWithLabelCharacters = kNameCharacters - 1;

// The device a group's entries name in the BBS table, as the rebuild sees it.
struct GroupCopy {
  uint32_t type = 0;
  std::vector<uint16_t> entries;  // only entries that name a device of the BBS table
};

std::optional<fw::DevicePathView> HandlePath(efi::Handle handle) {
  if (handle == nullptr) return std::nullopt;
  auto path = fw::HandleProtocol<efi::DevicePathProtocol>(handle, efi::kDevicePathProtocolGuid);
  if (!path) return std::nullopt;
  auto view = fw::DevicePathView::Of(*path);
  if (!view) return std::nullopt;
  return *view;
}

bool SamePath(const fw::DevicePathView& a, Bytes b) {
  return a.WithEnd().size() == b.size() && std::equal(b.begin(), b.end(), a.WithEnd().begin());
}

// The option's group is this group: the option names one device path only, or its second path is
// the device's, or the device cannot be told apart by its path.
bool LegacyGroupMatchesOption(const BootOptionRecord& option, uint32_t groupType, uint16_t optionType,
                              efi::Handle device) {
  const fw::DevicePathView first = option.Path();
  if (first.WithEnd().size() == option.devicePath.size()) return true;
  const auto devicePath = HandlePath(device);
  if (!devicePath || devicePath->Empty()) return true;
  const Bytes rest = Bytes(option.devicePath).subspan(first.WithEnd().size());
  if (auto second = fw::DevicePathView::Parse(rest); second && SamePath(*devicePath, second->WithEnd())) return true;
  const uint8_t firstByte = devicePath->WithEnd()[0];
  return firstByte == groupType || firstByte == optionType;
}

// The paths the user disabled, one after another in "DisabledDevs".
class DisabledDevices {
 public:
  DisabledDevices() {
    if (auto value = fw::VariableReadAlloc(u"DisabledDevs", kDisabledDevsGuid)) {
      present_ = true;
      bytes_.assign(value->bytes().begin(), value->bytes().end());
    }
  }
  bool Contains(const BbsTable& table, uint16_t bbsIndex) const {
    const auto path = HandlePath(table.DeviceHandle(bbsIndex));
    if (!path || path->Empty()) return true;
    if (!present_) return false;
    for (Bytes rest(bytes_); !rest.empty();) {
      auto disabled = fw::DevicePathView::Parse(rest);
      if (!disabled) break;
      if (SamePath(*path, disabled->WithEnd())) return true;
      rest = rest.subspan(disabled->WithEnd().size());
    }
    return false;
  }

 private:
  bool present_ = false;
  std::vector<uint8_t> bytes_;
};

std::optional<std::u16string> TypeName(uint16_t deviceType) {
  efi::StringId token = 0;
  switch (deviceType) {
    case efi::bbs_type::kFloppy: token = strings::kDeviceTypeFloppy; break;
    case efi::bbs_type::kHardDisk: token = strings::kDeviceTypeHardDisk; break;
    case efi::bbs_type::kCdRom: token = strings::kDeviceTypeOptical; break;
    case efi::bbs_type::kUsb: token = strings::kDeviceTypeUsb; break;
    case efi::bbs_type::kEmbeddedNetwork: token = strings::kDeviceTypeNetwork; break;
    case efi::bbs_type::kBev: token = strings::kDeviceTypeBev; break;
    default: return std::nullopt;
  }
  return HiiStringGet(EnginePackage(), token);
}

std::u16string Cut(std::u16string text, size_t characters) {
  if (text.size() > characters) text.resize(characters);
  return text;
}

// The path of a device the entry has no handle path for: the Block IO disk the CSM tagged with the
// entry's PCI location and drive number.
std::optional<std::vector<uint8_t>> TaggedDiskPath(const efi::BbsTableEntry& entry) {
  auto disks = fw::LocateHandles(efi::kBlockIoProtocolGuid);
  if (!disks) return std::nullopt;
  for (efi::Handle disk : *disks) {
    const auto path = HandlePath(disk);
    if (!path) continue;
    for (const fw::DevicePathNode& node : *path) {
      if (!node.Is(efi::device_path::kBbs, kLegacyDiskSubType)) continue;
      ByteReader in(node.payload);
      const auto bus = in.U8();
      const auto device = in.U8();
      const auto function = in.U8();
      const auto drive = in.U64();
      if (bus && device && function && drive && *bus == entry.bus && *device == entry.device &&
          *function == entry.function && *drive == entry.assignedDriveNumber)
        return std::vector<uint8_t>(path->WithEnd().begin(), path->WithEnd().end());
    }
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> DevicePathFor(const BbsTable& table, uint16_t bbsIndex) {
  if (const auto path = HandlePath(table.DeviceHandle(bbsIndex)))
    return std::vector<uint8_t>(path->WithEnd().begin(), path->WithEnd().end());
  const auto entry = table.Entry(bbsIndex);
  if (!entry || entry->deviceType == efi::bbs_type::kCdRom) return std::nullopt;
  return TaggedDiskPath(*entry);
}

std::u16string DeviceName(const BbsTable& table, uint16_t bbsIndex) {
  std::u16string name;
  if (auto description = table.Description(bbsIndex, kNameCharacters)) {
    name = *description;
  } else {
    const auto entry = table.Entry(bbsIndex);
    const auto device = BbsDeviceName(table.DeviceHandle(bbsIndex), bbsIndex, table);
    const auto type = entry ? TypeName(entry->deviceType) : std::nullopt;
    name = Cut(WideFormat(u"%s %s", device.value_or(u"Unknown"), type.value_or(u"Unknown")), kNameCharacters);
  }
  if (const auto path = DevicePathFor(table, bbsIndex)) {
    const auto label = DriveSizeLabel(reinterpret_cast<const efi::DevicePathProtocol*>(path->data()));
    if (label) {
      while (!name.empty() && name.back() == u' ') name.pop_back();
      name = Cut(WideFormat(u"%s %s ", name, *label), kNameWithLabelCharacters);
    }
  }
  return name;
}

// The copied group: devices the user did not disable are enabled again (a network group's always),
// then disabled devices move behind the enabled ones.
void GroupSettle(GroupCopy& group, const BbsTable& table, const DisabledDevices& disabled) {
  for (uint16_t& entry : group.entries) {
    if (!IsDisabledEntry(entry)) continue;
    if (group.type == efi::bbs_type::kEmbeddedNetwork || !disabled.Contains(table, EntryBbsIndex(entry)))
      entry = EntryBbsIndex(entry);
  }
  for (size_t i = 0; i < group.entries.size(); ++i) {
    if (!IsDisabledEntry(group.entries[i])) continue;
    const auto enabled = std::find_if(group.entries.begin() + long(i) + 1, group.entries.end(),
                                      [](uint16_t e) { return !IsDisabledEntry(e); });
    if (enabled == group.entries.end()) break;
    std::swap(group.entries[i], *enabled);
  }
}

void GroupAppend(std::vector<uint8_t>& order, const GroupCopy& group) {
  const size_t at = order.size();
  const auto length = uint16_t(kLegacyGroupLengthSize + group.entries.size() * kLegacyEntrySize);
  order.resize(at + kLegacyGroupTypeSize + length);
  std::memcpy(order.data() + at, &group.type, sizeof group.type);
  std::memcpy(order.data() + at + kLegacyGroupTypeSize, &length, sizeof length);
  for (size_t i = 0; i < group.entries.size(); ++i)
    StoreU16(MutableBytes(order), at + kLegacyGroupHeaderSize + i * kLegacyEntrySize, group.entries[i]);
}

// The old value's groups, each taken by one BBS option at most.
struct OldGroups {
  Bytes value;
  std::vector<LegacyGroupView> groups;
  std::vector<bool> taken;
};

// The first group of the old value that the BBS option can take; entries that name no device of
// the BBS table are left out of the copy.
std::optional<GroupCopy> GroupTake(OldGroups& old, const BootOptionRecord& option, const BbsTable& table) {
  const auto optionType = BbsDeviceTypeOf(option);
  if (!optionType) return std::nullopt;
  for (size_t g = 0; g < old.groups.size(); ++g) {
    const LegacyGroupView& view = old.groups[g];
    if (old.taken[g] || view.type != *optionType) continue;
    GroupCopy group{view.type, {}};
    for (uint16_t entry : GroupEntries(old.value, view))
      if (table.Has(EntryBbsIndex(entry))) group.entries.push_back(entry);
    if (group.entries.empty()) continue;
    if (!LegacyGroupMatchesOption(option, view.type, *optionType, table.DeviceHandle(EntryBbsIndex(group.entries[0]))))
      continue;
    old.taken[g] = true;
    return group;
  }
  return std::nullopt;
}

void WriteCount(const efi::Char16* name, uint16_t value) {
  static_cast<void>(fw::VariableWrite(name, kLegacyDevOrderGuid, kCountAttributes, AsBytes(&value, sizeof value)));
}

}  // namespace

efi::Status LegacyDevOrderRebuild() {
  auto table = BbsTable::Get();
  if (!table) return table.status();
  auto stored = StoredLegacyDevOrder();
  const auto bootOrder = StoredBootOrder();
  uint16_t groupCount = 0;
  if (stored && bootOrder) {
    // A malformed group ends the rebuild with nothing written: the options it would drop from
    // "BootOrder" stay there.
    auto groups = LegacyGroupsOf(stored->bytes());
    if (!groups) return status::kVolumeCorrupted;
    OldGroups old{stored->bytes(), std::move(*groups), {}};
    old.taken.assign(old.groups.size(), false);
    const DisabledDevices disabled;
    std::vector<uint16_t> newBootOrder;
    std::vector<uint8_t> newOrder;
    for (uint16_t number : *bootOrder) {
      BootOptionRecord* option = BootOptionFind(number);
      if (option == nullptr) continue;
      if (!option->IsBbs()) {
        newBootOrder.push_back(number);
        continue;
      }
      auto group = GroupTake(old, *option, *table);
      if (!group) continue;
      newBootOrder.push_back(number);
      GroupSettle(*group, *table, disabled);
      option->legacyGroupOffset = uint16_t(newOrder.size());
      option->legacyDeviceCount = uint16_t(group->entries.size());
      option->legacyDevices.clear();
      for (uint16_t entry : group->entries)
        option->legacyDevices.push_back({EntryBbsIndex(entry), DeviceName(*table, EntryBbsIndex(entry))});
      GroupAppend(newOrder, *group);
      ++groupCount;
    }
    static_cast<void>(fw::VariableWrite(u"LegacyDevOrder", kLegacyDevOrderGuid, stored->attributes, Bytes(newOrder)));
    static_cast<void>(fw::VariableWrite(u"BootOrder", efi::kGlobalVariableGuid, kNewOrderAttributes,
                                        AsBytes(newBootOrder.data(), newBootOrder.size() * sizeof(uint16_t))));
  }
  WriteCount(u"LegacyDev", groupCount);
  WriteCount(u"LegacyGroup", 0);
  return status::kSuccess;
}

}  // namespace vorn::engine
