#include "features/board/board_info.h"

#include <algorithm>
#include <cstring>

#include "core/trace/trace.h"
#include "core/variables/var_cache_state.h"
#include "features/board/fan_settings.h"
#include "features/board/setup_services.h"
#include "features/board/storage_lines.h"
#include "platform/base/format.h"
#include "platform/services/firmware.h"
#include "platform/services/variables.h"
#include "platform/uefi/hob.h"
#include "platform/uefi/protocols/board_sensors.h"
#include "platform/uefi/protocols/setup_services.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::features {
namespace {

// The firmware's identity as the build gives it.
constexpr std::string_view kBoardModel = "TARNE B100Q-L";
constexpr std::string_view kFirmwareMajor = "40";
constexpr std::string_view kFirmwareMinor = "23";

constexpr const efi::Guid& kSetupGuid = efi::kSetupVariableGuid;
constexpr const efi::Guid& kOcSettingsGuid = efi::kOcSettingsVariableGuid;
constexpr std::u16string_view kSetupName = efi::kSetupVariableName;
constexpr std::u16string_view kFanName = u"ZFan";
constexpr std::u16string_view kFanCurvesName = u"ZFanConfig";
constexpr std::u16string_view kOcSettingsName = efi::kOcSettingsVariableName;

// Bytes of the variables read here.
constexpr size_t kOcModeByte = 436;     // "Setup"
constexpr size_t kPageSlideByte = 437;  // "Setup": 0 lets pages slide
constexpr size_t kFan1LimitByte = 4;    // "ZFan": lower speed limit, (byte + 1) x 100 RPM
constexpr size_t kFan2LimitByte = 22;
constexpr size_t kOcPresetByteA = 13;  // "VARSTORE_OCMR_SETTINGS_NAME"
constexpr size_t kOcPresetByteB = 8;
constexpr uint8_t kNotTaken = 0xFF;

// Sensor ids of the hardware monitor.
namespace sensor {
constexpr uint32_t kCpuTemperature = 2353;
constexpr uint32_t kBoardTemperature = 2355;
constexpr uint32_t kFan1 = 2357;
constexpr uint32_t kFan2 = 2359;
constexpr uint32_t kCoreVoltage = 2361;
constexpr uint32_t kRail3V3 = 2363;
constexpr uint32_t kRail5V = 2365;
constexpr uint32_t kRail12V = 2367;
constexpr uint32_t kNone = 0;
}  // namespace sensor

// Value numbers of BoardInfoReadValue.
namespace value {
constexpr int kCpuFrequency = 0;
constexpr int kApuFrequency = 1;
constexpr int kCpuRatio = 2;
constexpr int kCoreVoltage = 3;
constexpr int kCpuTemperature = 4;
constexpr int kBoardTemperature = 5;
constexpr int kMemoryFrequency = 7;
constexpr int kDramVoltage = 8;
constexpr int kTotalMemory = 10;
constexpr int kRail12V = 11;
constexpr int kRail5V = 12;
constexpr int kRail3V3 = 13;
constexpr int kFan1 = 14;
constexpr int kFan2 = 15;
constexpr int kFirstSpareFan = 16;
constexpr int kLastSpareFan = 19;
}  // namespace value

// Attention limits.
constexpr uint64_t kCoreVoltageHigh = 1630;
constexpr int64_t kCpuTemperatureHot = 85;
constexpr int64_t kBoardTemperatureHot = 60;
constexpr uint64_t kDramVoltageHigh = 2000;
struct RailLimits {
  uint64_t low, high;
};
constexpr RailLimits kRail3V3Limits{2970, 3630};
constexpr RailLimits kRail5VLimits{4500, 5500};
constexpr RailLimits kRail12VLimits{10800, 13200};
constexpr uint64_t kRpmPerLimitStep = 100;
constexpr uint64_t kNoFanLimit = 100;

constexpr size_t kNameBreakColumn = 38;
constexpr std::string_view kDimmLabels[] = {"DIMM_A1", "DIMM_B1"};
constexpr uint64_t kDimmSlots = std::size(kDimmLabels);

using efi::kHobListGuid;
constexpr const efi::Guid& kEfiCapsuleGuid = efi::kFirmwareCapsuleGuid;
constexpr efi::Guid kCapsuleGuidVariableGuid = {
    0x8E99C26B, 0x2C18, 0x44CE, {0x9F, 0x89, 0x1D, 0x93, 0x48, 0x57, 0xCE, 0xA2}};
constexpr std::u16string_view kCapsuleGuidVariable = u"FwUpdCapGuid";
constexpr uint16_t kHobCapsule = 0x000B;
constexpr uint16_t kHobEnd = 0xFFFF;
constexpr size_t kHobHeaderSize = 8;
constexpr size_t kCapsuleHeaderSizeOffset = 16;
constexpr size_t kInnerImageSizeOffset = 24;
// A HOB list is a few hundred entries; the walk stops well past that whatever the memory holds.
constexpr size_t kMostHobs = 4096;

struct OcPair {
  uint8_t a = kNotTaken, b = kNotTaken;  // bytes 13 and 8
};
OcPair& Remembered() {
  static OcPair pair;
  return pair;
}

template <typename Protocol>
Protocol* Locate(const efi::Guid& guid) {
  auto found = fw::LocateProtocol<Protocol>(guid);
  return found ? *found : nullptr;
}

std::optional<MutableBytes> Setup() { return SetupFindVariable(kSetupName, kSetupGuid); }
std::optional<MutableBytes> Fan() { return SetupFindVariable(kFanName, kSetupGuid); }
std::optional<MutableBytes> OcSettings() { return SetupFindVariable(kOcSettingsName, kOcSettingsGuid); }

std::optional<uint8_t> ByteAt(const std::optional<MutableBytes>& bytes, size_t offset) {
  if (!bytes || offset >= bytes->size()) return std::nullopt;
  return (*bytes)[offset];
}

uint64_t CpuMemInfo(uint32_t efi::CpuMemInfoProtocol::*field) {
  const auto* info = Locate<efi::CpuMemInfoProtocol>(efi::kCpuMemInfoProtocolGuid);
  return info != nullptr ? info->*field : 0;
}

uint64_t Monitor(efi::SensorRead efi::HwMonitorProtocol::*member, uint32_t id) {
  const auto* monitor = Locate<efi::HwMonitorProtocol>(efi::kHwMonitorProtocolGuid);
  if (monitor == nullptr || monitor->*member == nullptr) return 0;
  return uint64_t(int64_t((monitor->*member)(id)));
}

uint64_t DramVoltage() {
  const auto* dram = Locate<efi::DramVoltageProtocol>(efi::kDramVoltageProtocolGuid);
  uint64_t millivolts = 0;
  if (dram != nullptr && dram->Read != nullptr && efi::IsError(dram->Read(&millivolts))) millivolts = 0;
  return millivolts;
}

std::u16string Cut(std::u16string text) {
  if (text.size() > kBoardTextCapacity) text.resize(kBoardTextCapacity);
  return text;
}

std::u16string Highlighted(bool attention, std::u16string text) {
  return Cut(attention ? std::u16string(kHighlightPrefix) + text : std::move(text));
}

std::u16string Volts(uint64_t millivolts) { return WideFormat(u"%d.%03d V", millivolts / 1000, millivolts % 1000); }

std::u16string Degrees(int64_t degrees) { return WideFormat(u"%d", degrees) + u"\u00B0C"; }

bool Outside(uint64_t millivolts, RailLimits limits) { return millivolts < limits.low || millivolts > limits.high; }

BoardText Text(std::u16string text) {
  return BoardText{.outcome = BoardText::Outcome::Text, .text = Cut(std::move(text))};
}

BoardText FanText(int valueNumber, std::optional<uint8_t> limitByte) {
  const uint64_t speed = BoardInfoReadValue(valueNumber);
  BoardText text{.outcome = BoardText::Outcome::Text, .raw = speed};
  if (speed == 0) {
    text.text = std::u16string(kLabelColour) + u"N/A";
    return text;
  }
  const uint64_t limit = (uint64_t(limitByte.value_or(0)) + 1) * kRpmPerLimitStep;
  text.text = Highlighted(limit != kNoFanLimit && speed <= limit, WideFormat(u"%d RPM", speed));
  return text;
}

std::u16string ProcessorName() {
  auto* names = Locate<efi::CpuNameProtocol>(efi::kCpuNameProtocolGuid);
  efi::CpuNameRecord* record = nullptr;
  if (names == nullptr || names->Get == nullptr || efi::IsError(names->Get(names, 0, &record)) || record == nullptr ||
      record->name == nullptr)
    return u" ";
  const char* name = record->name;
  return ProcessorNameText(std::string_view(name, strnlen(name, kBoardTextCapacity)));
}

void ApplyPreset(uint8_t mode) {
  struct Preset {
    uint8_t a, b;
  };
  constexpr Preset kPresets[] = {{1, 0}, {0, 0}, {0, 1}};
  if (mode >= std::size(kPresets)) return;
  auto settings = OcSettings();
  if (!settings || settings->size() <= std::max(kOcPresetByteA, kOcPresetByteB)) return;
  (*settings)[kOcPresetByteA] = kPresets[mode].a;
  (*settings)[kOcPresetByteB] = kPresets[mode].b;
  Remembered() = {kPresets[mode].a, kPresets[mode].b};
}

bool ExtraSwitchAbsent() { return false; }
void ExtraSwitchIgnored(uint8_t) {}

}  // namespace

std::u16string RatioText(uint64_t thousandths) {
  const uint64_t whole = thousandths / 1000, fraction = thousandths % 1000;
  if (fraction == 0) return WideFormat(u"%dx", whole);
  std::u16string digits = WideFormat(u"%03d", fraction);
  while (!digits.empty() && digits.back() == u'0') digits.pop_back();
  return WideFormat(u"%d.%sx", whole, digits);
}

std::u16string ProcessorNameText(std::string_view name) {
  std::u16string text(name.begin(), name.end());
  if (text.size() >= kNameBreakColumn) {
    const size_t blank = std::u16string_view(text).substr(0, kNameBreakColumn).rfind(u' ');
    if (blank != std::u16string_view::npos) text[blank] = u'\n';
  }
  return Cut(std::move(text));
}

uint64_t BoardInfoReadValue(int number) {
  using P = efi::HwMonitorProtocol;
  switch (number) {
    case value::kCpuFrequency: return CpuMemInfo(&efi::CpuMemInfoProtocol::cpuFrequencyMhz);
    case value::kApuFrequency: return CpuMemInfo(&efi::CpuMemInfoProtocol::apuFrequencyTenthsMhz);
    case value::kCpuRatio: return CpuMemInfo(&efi::CpuMemInfoProtocol::cpuRatioThousandths);
    case value::kCoreVoltage: return Monitor(&P::Voltage, sensor::kCoreVoltage);
    case value::kCpuTemperature: return uint64_t(int64_t(Monitor(&P::Temperature, sensor::kCpuTemperature)) / 10);
    case value::kBoardTemperature: return uint64_t(int64_t(Monitor(&P::Temperature, sensor::kBoardTemperature)) / 10);
    case value::kMemoryFrequency: return CpuMemInfo(&efi::CpuMemInfoProtocol::memoryFrequencyMhz);
    case value::kDramVoltage: return DramVoltage();
    case value::kTotalMemory: return CpuMemInfo(&efi::CpuMemInfoProtocol::totalMemoryMb);
    case value::kRail12V: return Monitor(&P::Voltage, sensor::kRail12V);
    case value::kRail5V: return Monitor(&P::Voltage, sensor::kRail5V);
    case value::kRail3V3: return Monitor(&P::Voltage, sensor::kRail3V3);
    case value::kFan1: return Monitor(&P::FanSpeed, sensor::kFan1);
    case value::kFan2: return Monitor(&P::FanSpeed, sensor::kFan2);
    default:
      if (number >= value::kFirstSpareFan && number <= value::kLastSpareFan)
        return Monitor(&P::FanSpeed, sensor::kNone);
      return 0;
  }
}

BoardText BoardInfoGetText(int item) {
  const auto fan = Fan();
  if (!Setup() || !fan) return BoardText{.outcome = BoardText::Outcome::Unchanged};
  const auto read = BoardInfoReadValue;
  namespace bi = board_item;
  switch (item) {
    case bi::kFirmwareIdentity:
      return Text(WideFormat(u"%a    BIOS Ver. %a%a", kBoardModel, kFirmwareMajor, kFirmwareMinor));
    case bi::kProcessorName: return Text(ProcessorName());
    case bi::kCpuFrequency: return Text(WideFormat(u"%d MHz", read(value::kCpuFrequency)));
    case bi::kApuFrequency: {
      const uint64_t tenths = read(value::kApuFrequency);
      return Text(WideFormat(u"%d.%d MHz", tenths / 10, tenths % 10));
    }
    case bi::kCpuRatio: return Text(RatioText(read(value::kCpuRatio)));
    case bi::kCoreVoltage: {
      const uint64_t mv = read(value::kCoreVoltage);
      return Text(Highlighted(mv > kCoreVoltageHigh, Volts(mv)));
    }
    case bi::kCpuTemperature: {
      const auto degrees = int64_t(read(value::kCpuTemperature));
      return Text(Highlighted(degrees >= kCpuTemperatureHot, Degrees(degrees)));
    }
    case bi::kBoardTemperature: {
      const auto degrees = int64_t(read(value::kBoardTemperature));
      return Text(Highlighted(degrees >= kBoardTemperatureHot, Degrees(degrees)));
    }
    case bi::kMemorySummary:
      return Text(WideFormat(u"%d MB (DDR4 %dMHz)", read(value::kTotalMemory), read(value::kMemoryFrequency)));
    case bi::kMemoryFrequency: return Text(WideFormat(u"%d MHz", read(value::kMemoryFrequency)));
    case bi::kDramVoltage: {
      const uint64_t mv = read(value::kDramVoltage);
      return Text(Highlighted(mv > kDramVoltageHigh, Volts(mv)));
    }
    case bi::kUnusedVoltage: return Text(Volts(0));
    case bi::kMemorySize: return Text(WideFormat(u"%d MB", read(value::kTotalMemory)));
    case bi::kRail3V3: {
      const uint64_t mv = read(value::kRail3V3);
      return Text(Highlighted(Outside(mv, kRail3V3Limits), Volts(mv)));
    }
    case bi::kRail5V: {
      const uint64_t mv = read(value::kRail5V);
      return Text(Highlighted(Outside(mv, kRail5VLimits), Volts(mv)));
    }
    case bi::kRail12V: {
      const uint64_t mv = read(value::kRail12V);
      return Text(Highlighted(Outside(mv, kRail12VLimits), Volts(mv)));
    }
    case bi::kFan1: return FanText(value::kFan1, ByteAt(fan, kFan1LimitByte));
    case bi::kFan2: return FanText(value::kFan2, ByteAt(fan, kFan2LimitByte));
    case bi::kFanSpare: return FanText(value::kLastSpareFan, ByteAt(fan, kFan1LimitByte));
    default: return BoardText{.outcome = BoardText::Outcome::NoText};
  }
}

std::u16string BoardInfoDimmText(uint8_t slot) {
  if (slot >= kDimmSlots) return {};
  std::u16string text =
      std::u16string(kLabelColour) + WideFormat(u"%a: ", kDimmLabels[slot]) + std::u16string(kValueColour);
  const auto* dimms = Locate<efi::DimmInfoProtocol>(efi::kDimmInfoProtocolGuid);
  if (dimms == nullptr || dimms->Read == nullptr) return Cut(std::move(text));
  efi::DimmInfoRecord record{};
  if (efi::IsError(dimms->Read(slot, &record))) return Cut(text + u"N/A");
  const auto* name = reinterpret_cast<const char16_t*>(record.moduleName);
  const std::u16string_view module(name, std::find(name, name + efi::kDimmModuleNameCapacity - 1, u'\0') - name);
  return Cut(text + WideFormat(u"%s %dMB %dMHz", module, record.sizeMb, record.speedMhz));
}

Result<uint8_t> OcModeGet() {
  const auto mode = ByteAt(Setup(), kOcModeByte);
  if (!mode) return Fail(status::kNotFound);
  return *mode;
}

Result<void> OcModeSet(uint8_t mode) {
  auto setup = Setup();
  if (!setup || setup->size() <= kOcModeByte) return Fail(status::kNotFound);
  if ((*setup)[kOcModeByte] == mode) return Ok();
  (*setup)[kOcModeByte] = mode;
  ApplyPreset(mode);
  engine::EngineVariables().setupChangedFlag = true;
  return Ok();
}

void OcModeSnapshot() {
  const auto settings = OcSettings();
  const auto a = ByteAt(settings, kOcPresetByteA), b = ByteAt(settings, kOcPresetByteB);
  if (a && b) Remembered() = {*a, *b};
}

void OcModeDetectCustom() {
  if (Remembered().a == kNotTaken || Remembered().b == kNotTaken) OcModeSnapshot();
  const auto settings = OcSettings();
  const auto a = ByteAt(settings, kOcPresetByteA), b = ByteAt(settings, kOcPresetByteB);
  if (!a || !b || (*a == Remembered().a && *b == Remembered().b)) return;
  auto setup = Setup();
  if (setup && setup->size() > kOcModeByte) (*setup)[kOcModeByte] = kOcModeCustom;
}

bool PageSlideEnabled() {
  const auto slide = ByteAt(Setup(), kPageSlideByte);
  return slide && *slide == 0;
}

std::optional<Bytes> FindUpdateCapsuleIn(const void* hobList, const efi::Guid& capsuleGuid) {
  const auto* at = static_cast<const uint8_t*>(hobList);
  for (size_t n = 0; at != nullptr && n < kMostHobs; ++n) {
    uint16_t type = 0, length = 0;
    std::memcpy(&type, at, sizeof type);
    std::memcpy(&length, at + 2, sizeof length);
    if (type == kHobEnd || length < kHobHeaderSize) return std::nullopt;
    if (type == kHobCapsule && length >= kHobHeaderSize + 2 * sizeof(uint64_t)) {
      uint64_t base = 0, size = 0;
      std::memcpy(&base, at + kHobHeaderSize, sizeof base);
      std::memcpy(&size, at + kHobHeaderSize + sizeof base, sizeof size);
      Bytes data(reinterpret_cast<const uint8_t*>(uintptr_t(base)), size_t(size));
      ByteReader outer(data);
      if (base != 0 && outer.Guid().value_or(efi::Guid{}) == capsuleGuid) {
        ByteReader header(data.subspan(std::min(data.size(), kCapsuleHeaderSizeOffset)));
        const auto headerSize = header.U32();
        // A header that claims more than the capsule holds is no capsule of ours.
        data = headerSize && *headerSize <= data.size() ? data.subspan(*headerSize) : Bytes{};
      }
      ByteReader inner(data);
      const bool efiCapsule = base != 0 && inner.Guid().value_or(efi::Guid{}) == kEfiCapsuleGuid;
      ByteReader imageSize(data.subspan(std::min(data.size(), kInnerImageSizeOffset)));
      const auto declared = imageSize.U32();
      if (efiCapsule && !data.empty() && declared && *declared <= data.size()) return data;
    }
    at += length;
  }
  return std::nullopt;
}

std::optional<uint32_t> HobBootModeIn(const void* hobList) {
  if (hobList == nullptr) return std::nullopt;
  // The hand-off info table: the HOB header, a u32 version, then the boot mode.
  constexpr size_t kBootModeOffset = kHobHeaderSize + sizeof(uint32_t);
  constexpr uint16_t kHobHandoff = 0x0001;
  ByteReader in(AsBytes(hobList, kBootModeOffset + sizeof(uint32_t)));
  const auto type = in.U16();
  if (!type || *type != kHobHandoff) return std::nullopt;
  (void)in.Seek(kBootModeOffset);
  const auto mode = in.U32();
  if (!mode) return std::nullopt;
  return *mode;
}

std::optional<uint32_t> HobBootMode() {
  const efi::SystemTable& system = fw::System();
  for (uintptr_t i = 0; i < system.tableEntryCount; ++i) {
    if (system.configurationTable[i].vendorGuid == kHobListGuid)
      return HobBootModeIn(system.configurationTable[i].vendorTable);
  }
  return std::nullopt;
}

std::optional<Bytes> FindUpdateCapsule() {
  efi::Guid capsule = kDefaultCapsuleGuid;
  if (auto chosen = fw::VariableReadAlloc(kCapsuleGuidVariable.data(), kCapsuleGuidVariableGuid);
      chosen && chosen->size == sizeof(efi::Guid))
    std::memcpy(&capsule, chosen->data.get(), sizeof capsule);
  const efi::SystemTable& system = fw::System();
  for (uintptr_t i = 0; i < system.tableEntryCount; ++i) {
    if (system.configurationTable[i].vendorGuid == kHobListGuid)
      return FindUpdateCapsuleIn(system.configurationTable[i].vendorTable, capsule);
  }
  return std::nullopt;
}

namespace {
const efi::MemoryProfileProtocol*& MemoryProfiles() {
  static const efi::MemoryProfileProtocol* profiles = nullptr;
  return profiles;
}
}  // namespace

const efi::MemoryProfileProtocol* BoardMemoryProfiles() { return MemoryProfiles(); }

void BoardInfoInit() {
  // The screens read the setup's variables through the setup services; without them (a flash or
  // recovery start) there is nothing to show.
  if (!fw::LocateProtocolRaw(efi::kSetupServicesProtocolGuid)) {
    engine::TraceDebugMessage(engine::trace_level::kError, "Vorn setup: no setup services, no board information\n");
    return;
  }
  // The dashboard's memory profiles; absence is no fault.
  const Result<void*> profiles = fw::LocateProtocolRaw(efi::kMemoryProfileProtocolGuid);
  MemoryProfiles() = profiles ? static_cast<const efi::MemoryProfileProtocol*>(*profiles) : nullptr;
  if (auto zfan = Fan(), config = SetupFindVariable(kFanCurvesName, kSetupGuid); zfan && config)
    (void)fans::FanVariablesLoad(*zfan, *config);
  StorageScan();
}

void BoardInfoRelease() {
  Remembered() = OcPair{};
  MemoryProfiles() = nullptr;
}

const BoardInfoTable& BoardInfo() {
  static constexpr uint64_t kProcessorItems = 5, kMemoryItems = 3, kVoltageItems = 3, kFans = 2, kStorageLines = 5;
  static const BoardInfoTable table{
      .processorItemCount = kProcessorItems,
      .memoryItemCount = kMemoryItems,
      .voltageItemCount = kVoltageItems,
      .readValue = BoardInfoReadValue,
      .fanPageFanCount = kFans,
      .dimmSlotCount = kDimmSlots,
      .dimmText = BoardInfoDimmText,
      .getText = BoardInfoGetText,
      .dashboardFanCount = kFans,
      .ocModeGet = OcModeGet,
      .ocModeSet = OcModeSet,
      .storageLineCount = kStorageLines,
      .extraSwitchPresent = 0,
      .extraSwitchGet = ExtraSwitchAbsent,
      .extraSwitchSet = ExtraSwitchIgnored,
      .storageLineText = StorageLineText,
      .readbackQuery = DramReadbackQuery,
      .readbackText = DramReadbackText,
  };
  return table;
}

}  // namespace vorn::features
