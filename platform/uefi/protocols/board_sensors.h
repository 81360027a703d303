// The board's own drivers that deliver the raw numbers of the board-information texts: processor
// and memory figures, the hardware monitor's sensors, the DRAM voltage, the memory modules and the
// processor's name. Their members are plain functions without an instance argument, except the
// processor-name member, which takes its interface.
#pragma once

#include "platform/uefi/base.h"

namespace efi {

inline constexpr Guid kCpuMemInfoProtocolGuid = {
    0xC95F8BD2, 0x6C07, 0x488D, {0x95, 0xD3, 0x60, 0x35, 0x97, 0xAC, 0xFA, 0xBF}};
inline constexpr Guid kHwMonitorProtocolGuid = {
    0x4F52A445, 0x7682, 0x45AB, {0xCE, 0xB2, 0x15, 0x2E, 0x0C, 0x2D, 0xB4, 0xE6}};
inline constexpr Guid kDramVoltageProtocolGuid = {
    0x6895BF48, 0x92A7, 0x4AAE, {0xBD, 0xC8, 0x7E, 0x8B, 0x12, 0x31, 0xC4, 0xFF}};
inline constexpr Guid kDimmInfoProtocolGuid = {
    0x2B1A35EE, 0xE799, 0x40B4, {0xA7, 0xBB, 0xB3, 0xEA, 0x35, 0x35, 0xD1, 0xC7}};
inline constexpr Guid kCpuNameProtocolGuid = {
    0xF109F361, 0x370C, 0x4D9C, {0xB1, 0xAB, 0x7C, 0xA2, 0xD4, 0xC8, 0xB3, 0xFF}};
inline constexpr Guid kMemoryProfileProtocolGuid = {
    0x20E28787, 0xDF32, 0x4BDA, {0xB7, 0xE7, 0xCB, 0xBD, 0xA3, 0x37, 0x1E, 0xF8}};

// The interface is the record itself.
struct CpuMemInfoProtocol {
  uint32_t cpuFrequencyMhz;
  uint32_t apuFrequencyTenthsMhz;
  uint32_t cpuRatioThousandths;
  uint32_t memoryFrequencyMhz;
  uint32_t totalMemoryMb;
};
static_assert(sizeof(CpuMemInfoProtocol) == 20);

using SensorRead = int32_t EFIAPI (*)(uint32_t sensor);
struct HwMonitorProtocol {
  SensorRead Temperature;  // tenths of a degree
  SensorRead Voltage;      // mV
  SensorRead FanSpeed;     // RPM
};

struct DramVoltageProtocol {
  Status EFIAPI (*Read)(uint64_t* millivolts);
};

inline constexpr size_t kDimmModuleNameCapacity = 52;  // 51 characters and the terminator
struct DimmInfoRecord {
  Char16 moduleName[kDimmModuleNameCapacity];
  uint64_t sizeMb;
  uint64_t speedMhz;
};
static_assert(offsetof(DimmInfoRecord, sizeMb) == 104);

struct DimmInfoProtocol {
  Status EFIAPI (*Read)(uint8_t slot, DimmInfoRecord* record);
};

// The record the name member hands out: its third field points to the ASCII name.
struct CpuNameRecord {
  void* reserved[2];
  const char* name;
};

// The memory profiles the memory controller can start with. Support answers which exist: 0 none,
// 1 the first, 2 the second, 3 both. An index counts the profiles that exist, then "off" after
// them; the selection is such an index, or kMemoryProfileOff. The description names the selected
// profile (or "Disabled") and stays the provider's.
inline constexpr uint8_t kMemoryProfileOff = 0xFF;
struct MemoryProfileProtocol {
  uint8_t EFIAPI (*Support)();
  Status EFIAPI (*Select)(uint8_t index);
  uint8_t EFIAPI (*Selection)();
  const Char16* EFIAPI (*Description)();
};

struct CpuNameProtocol {
  Status EFIAPI (*Get)(CpuNameProtocol* self, uintptr_t reserved, CpuNameRecord** record);
};

}  // namespace efi
