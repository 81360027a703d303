/*
 * Publishes the board's processor, memory, sensor and memory-profile protocols on one handle and
 * takes them down again when the owner is destroyed. Temperatures, voltages and unprogrammed fan
 * speeds come from small tables, moved by a triangle wave that one shared read counter drives. A
 * programmed fan instead follows the simulated processor temperature through the fan controller.
 * The processor's name and the memory size are real, read through CPUID and the firmware's memory
 * map. The interfaces and their state are file-level objects, so Install fills in the name and the
 * memory figures before it publishes pointers to them.
 */
#include "board/board_sensors.h"

#include <cstring>

#include "board/board_settings.h"
#include "board/fan_controller.h"
#include "platform/hw/hardware.h"
#include "platform/services/firmware.h"

namespace vorn::board {
namespace {

constexpr uint32_t kBrandLeafFirst = 0x80000002, kBrandLeafLast = 0x80000004, kExtendedLeafMax = 0x80000000;
constexpr uint64_t kPageBytes = 4096, kMegabyte = 1024 * 1024;
constexpr uint32_t kRatioScale = 1000;

// Sensor ids the board's monitor answers for.
namespace sensor {
constexpr uint32_t kCpuTemperature = 2353, kBoardTemperature = 2355, kFan1 = 2357, kFan2 = 2359, kCoreVoltage = 2361,
                   kRail3V3 = 2363, kRail5V = 2365, kRail12V = 2367;
}

// A simulated reading: its centre, and how far it wanders either way as reads go by.
struct Simulated {
  uint32_t id;
  int32_t centre;
  int32_t swing;
};
// Tenths of a degree: the processor's 452 with a swing of 35 stays between 41.7 and 48.7 degrees.
constexpr Simulated kTemperatures[] = {{sensor::kCpuTemperature, 452, 35}, {sensor::kBoardTemperature, 368, 12}};
constexpr Simulated kVoltages[] = {{sensor::kCoreVoltage, 1250, 18},
                                   {sensor::kRail3V3, 3312, 16},
                                   {sensor::kRail5V, 5040, 30},
                                   {sensor::kRail12V, 12096, 60}};
constexpr Simulated kFans[] = {{sensor::kFan1, 1180, 90}, {sensor::kFan2, 940, 70}};
constexpr int32_t kDramMillivolts = 1350, kDramSwing = 6;
constexpr uint8_t kPopulatedSlot = 0;

// One counter serves all the simulated readings, so reading one sensor also moves the wave on for
// the others.
uint32_t& ReadCount() {
  static uint32_t count = 0;
  return count;
}

// A triangle wave over the reads: every read moves the reading one step.
int32_t Wander(const Simulated& source) {
  constexpr int32_t kStepsPerSwing = 8;
  // Adding the id starts each sensor at its own point of the 32-step cycle. The counter's wrap at
  // 2^32 is a multiple of 32, so it causes no jump.
  const int32_t phase = int32_t((ReadCount()++ + source.id) % (4 * kStepsPerSwing));
  // Phases 0 to 15 climb from -8 to 7, and 16 to 31 fall from 8 to -7. The processor temperature's
  // first phase, with the counter at 0, is 2353 % 32 = 17, so its position is 7.
  const int32_t position = phase < 2 * kStepsPerSwing ? phase - kStepsPerSwing : 3 * kStepsPerSwing - phase;
  // Multiplying before dividing keeps the fraction: 35 * 7 / 8 gives 30 and a reading of 482,
  // where 7 / 8 alone would be 0.
  return source.centre + source.swing * position / kStepsPerSwing;
}

template <size_t N>
int32_t Read(const Simulated (&table)[N], uint32_t id) {
  for (const Simulated& source : table)
    if (source.id == id) return Wander(source);
  // An unknown id reads as 0 and leaves the counter where it was.
  return 0;
}

int32_t EFIAPI Temperature(uint32_t id) { return Read(kTemperatures, id); }
int32_t EFIAPI Voltage(uint32_t id) { return Read(kVoltages, id); }
// A fan turns as its programmed curve gives for the processor's temperature (tenths of a degree);
// before setup programs it, it wanders around its own speed.
int32_t EFIAPI FanSpeed(uint32_t id) {
  constexpr int32_t kTenths = 10;
  const int fan = id == sensor::kFan1 ? 0 : id == sensor::kFan2 ? 1 : -1;
  // The test for -1 comes first, so the controller is not asked about a fan that does not exist;
  // Read then answers 0 for the unknown id.
  if (fan < 0 || !FanController().Programmed(fan)) return Read(kFans, id);
  // Takes a step of the wave like any other temperature read. The tenths are dropped, so 452
  // becomes 45 degrees.
  const int32_t degrees = Read(kTemperatures, sensor::kCpuTemperature) / kTenths;
  return int32_t(FanController().Rpm(fan, uint32_t(degrees)));
}

efi::Status EFIAPI DramVoltage(uint64_t* millivolts) {
  if (millivolts == nullptr) return efi::status::kInvalidParameter;
  *millivolts = uint64_t(Wander({0, kDramMillivolts, kDramSwing}));
  return efi::status::kSuccess;
}

efi::Status EFIAPI DimmRead(uint8_t slot, efi::DimmInfoRecord* record) {
  if (record == nullptr) return efi::status::kInvalidParameter;
  // Slots other than the populated one leave the caller's record untouched.
  if (slot != kPopulatedSlot) return efi::status::kNotFound;
  *record = {};
  constexpr char16_t kModule[] = u"Simulated DDR4 module";
  // The size includes the terminating null.
  std::memcpy(record->moduleName, kModule, sizeof kModule);
  record->sizeMb = InstalledMemoryMb();
  record->speedMhz = kSimulatedMemoryMhz;
  return efi::status::kSuccess;
}

struct NameState {
  std::string brand;
  efi::CpuNameRecord record{};
};
NameState& Name() {
  static NameState& state = *new NameState;  // lives as long as the board
  return state;
}

efi::Status EFIAPI CpuName(efi::CpuNameProtocol*, uintptr_t, efi::CpuNameRecord** record) {
  if (record == nullptr) return efi::status::kInvalidParameter;
  NameState& name = Name();
  // Set on each call because the pointer leads into brand, whose buffer can move when Install
  // assigns it. The caller receives a pointer to shared storage, not a copy.
  name.record.name = name.brand.c_str();
  *record = &name.record;
  return efi::status::kSuccess;
}

// Simulated memory profiles: both exist, none is chosen at power-on, and a choice lasts until
// the machine is reset.
constexpr uint8_t kBothProfiles = 3, kProfileCount = 2;
constexpr const char16_t* kProfileDescriptions[kProfileCount] = {u"DDR4-3200 16-18-18-38 1.35V",
                                                                 u"DDR4-3600 18-22-22-42 1.35V"};
uint8_t gProfileSelection = efi::kMemoryProfileOff;

uint8_t EFIAPI ProfileSupport() { return kBothProfiles; }
efi::Status EFIAPI ProfileSelect(uint8_t index) {
  // An index past the table turns the profiles off and still reports success: 0 and 1 choose a
  // profile, 2 does not.
  gProfileSelection = index < kProfileCount ? index : efi::kMemoryProfileOff;
  return efi::status::kSuccess;
}
uint8_t EFIAPI ProfileSelection() { return gProfileSelection; }
const efi::Char16* EFIAPI ProfileDescription() {
  return gProfileSelection < kProfileCount ? kProfileDescriptions[gProfileSelection] : u"Disabled";
}

efi::CpuMemInfoProtocol gCpuMemInfo{};
efi::MemoryProfileProtocol gProfiles{ProfileSupport, ProfileSelect, ProfileSelection, ProfileDescription};
efi::HwMonitorProtocol gMonitor{Temperature, Voltage, FanSpeed};
efi::DramVoltageProtocol gDram{DramVoltage};
efi::DimmInfoProtocol gDimms{DimmRead};
efi::CpuNameProtocol gName{CpuName};

// Memory held by the firmware, the loader or ACPI is still installed RAM, so it counts along with
// the free pages.
bool IsRam(efi::MemoryType type) {
  switch (type) {
    case efi::MemoryType::LoaderCode:
    case efi::MemoryType::LoaderData:
    case efi::MemoryType::BootServicesCode:
    case efi::MemoryType::BootServicesData:
    case efi::MemoryType::RuntimeServicesCode:
    case efi::MemoryType::RuntimeServicesData:
    case efi::MemoryType::Conventional:
    case efi::MemoryType::AcpiReclaim:
    case efi::MemoryType::AcpiNvs: return true;
    default: return false;
  }
}

}  // namespace

std::string ProcessorBrand() {
  hw::Hardware& cpu = hw::Current();
  // Leaf 0x80000000 returns the highest extended leaf in eax. Without all three brand leaves the
  // name is empty.
  if (cpu.Cpuid(kExtendedLeafMax, 0).eax < kBrandLeafLast) return {};
  std::string brand;
  for (uint32_t leaf = kBrandLeafFirst; leaf <= kBrandLeafLast; ++leaf) {
    const hw::CpuidResult r = cpu.Cpuid(leaf, 0);
    // Each register holds four characters, lowest byte first, so three leaves of four registers
    // give 48.
    for (uint32_t word : {r.eax, r.ebx, r.ecx, r.edx})
      for (int i = 0; i < 4; ++i) brand.push_back(char(word >> (8 * i)));
  }
  // Cuts the string at its first null; strnlen keeps the search within the 48 characters.
  brand.resize(strnlen(brand.c_str(), brand.size()));
  const size_t first = brand.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  brand.erase(0, first);
  while (!brand.empty() && brand.back() == ' ') brand.pop_back();
  return brand;
}

// Returns 0 when the map cannot be read. A part of a megabyte counts as a whole one: 257 pages of
// 4 KB give 2.
uint32_t InstalledMemoryMb() {
  uintptr_t size = 0, key = 0, descriptorSize = 0;
  uint32_t version = 0;
  // The call with no buffer is meant to fail with kBufferTooSmall; it yields the sizes needed for
  // the allocation.
  efi::Status status = fw::Boot().GetMemoryMap(&size, nullptr, &key, &descriptorSize, &version);
  if (status != efi::status::kBufferTooSmall || descriptorSize < sizeof(efi::MemoryDescriptor)) return 0;
  // Room for the entries the allocation itself may add.
  size += 4 * descriptorSize;
  auto map = fw::PoolNew<uint8_t>(size);
  if (!map) return 0;
  status = fw::Boot().GetMemoryMap(&size, reinterpret_cast<efi::MemoryDescriptor*>(map->get()), &key, &descriptorSize,
                                   &version);
  if (efi::IsError(status)) return 0;
  uint64_t pages = 0;
  // Steps by the firmware's descriptor size, which may be larger than the structure declared here;
  // stepping by sizeof would then misread the entries that follow.
  for (uintptr_t at = 0; at + sizeof(efi::MemoryDescriptor) <= size; at += descriptorSize) {
    efi::MemoryDescriptor entry;
    std::memcpy(&entry, map->get() + at, sizeof entry);
    if (IsRam(entry.type)) pages += entry.numberOfPages;
  }
  // The map leaves out what the firmware keeps below 1 MB and the like: round up to whole MB.
  return uint32_t((pages * kPageBytes + kMegabyte - 1) / kMegabyte);
}

BoardSensors::~BoardSensors() {
  if (handle_ == nullptr) return;
  // These pairs have to match the ones Install publishes, guid for guid and pointer for pointer.
  fw::Boot().UninstallMultipleProtocolInterfaces(
      handle_, &efi::kCpuMemInfoProtocolGuid, &gCpuMemInfo, &efi::kHwMonitorProtocolGuid, &gMonitor,
      &efi::kDramVoltageProtocolGuid, &gDram, &efi::kDimmInfoProtocolGuid, &gDimms, &efi::kCpuNameProtocolGuid, &gName,
      &efi::kMemoryProfileProtocolGuid, &gProfiles, nullptr);
}

Result<void> BoardSensors::Install() {
  Name().brand = ProcessorBrand();
  gCpuMemInfo = {
      .cpuFrequencyMhz = kSimulatedCpuMhz,
      .apuFrequencyTenthsMhz = kSimulatedApuTenthsMhz,
      .cpuRatioThousandths = kSimulatedCpuMhz * kRatioScale / kSimulatedBusMhz,
      .memoryFrequencyMhz = kSimulatedMemoryMhz,
      .totalMemoryMb = InstalledMemoryMb(),
  };
  // Comes after the brand and the figures are filled in, since a consumer may call an interface as
  // soon as it is published.
  TRY_STATUS(fw::Boot().InstallMultipleProtocolInterfaces(
      &handle_, &efi::kCpuMemInfoProtocolGuid, &gCpuMemInfo, &efi::kHwMonitorProtocolGuid, &gMonitor,
      &efi::kDramVoltageProtocolGuid, &gDram, &efi::kDimmInfoProtocolGuid, &gDimms, &efi::kCpuNameProtocolGuid, &gName,
      &efi::kMemoryProfileProtocolGuid, &gProfiles, nullptr));
  // The selection is file-level and outlives a BoardSensors object, so a new install clears it.
  gProfileSelection = efi::kMemoryProfileOff;
  return Ok();
}

}  // namespace vorn::board
