// The board-information provider: the board's sensors, processor and memory figures and firmware
// identity as short display texts for the board screens (the Advanced mode's monitor panel among
// them), read through one static table; the overclocking-mode byte kept in line with the
// overclocking settings; and the update capsule a capsule reset left in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "features/board/dram_readback.h"
#include "platform/base/bytes.h"
#include "platform/uefi/base.h"

namespace efi {
struct MemoryProfileProtocol;
}

namespace vorn::features {

// Display texts hold at most this many characters.
inline constexpr size_t kBoardTextCapacity = 80;
// A reading that needs attention starts with this escape.
inline constexpr std::u16string_view kHighlightPrefix = u"\x1b[;42;m";
inline constexpr std::u16string_view kLabelColour = u"\x1b[;37;m";
inline constexpr std::u16string_view kValueColour = u"\x1b[;45;m";

// Item numbers of the item texts that the Advanced monitor panel and the dashboard read.
namespace board_item {
inline constexpr int kFirmwareIdentity = 0;
inline constexpr int kProcessorName = 1;
inline constexpr int kCpuFrequency = 2;
inline constexpr int kApuFrequency = 3;
inline constexpr int kCpuRatio = 4;
inline constexpr int kCoreVoltage = 5;
inline constexpr int kCpuTemperature = 6;
inline constexpr int kBoardTemperature = 7;
inline constexpr int kMemorySummary = 8;
inline constexpr int kMemoryFrequency = 9;
inline constexpr int kDramVoltage = 10;
inline constexpr int kUnusedVoltage = 11;
inline constexpr int kMemorySize = 12;
inline constexpr int kRail3V3 = 13;
inline constexpr int kRail5V = 14;
inline constexpr int kRail12V = 15;
inline constexpr int kFan1 = 16;
inline constexpr int kFan2 = 17;
inline constexpr int kFanSpare = 21;
}  // namespace board_item

// What an item text operation leaves: a new text, no text (an item without one), or the caller's
// text unchanged (the board's variables are not there).
struct BoardText {
  enum class Outcome : uint8_t { Text, NoText, Unchanged } outcome = Outcome::NoText;
  std::u16string text;
  uint64_t raw = 0;  // fan items: the speed
};

// The board's constants and operations, as the board screens read them.
struct BoardInfoTable {
  uint64_t processorItemCount;
  uint64_t memoryItemCount;
  uint64_t voltageItemCount;
  uint64_t (*readValue)(int value);
  uint64_t fanPageFanCount;
  uint64_t dimmSlotCount;
  std::u16string (*dimmText)(uint8_t slot);
  BoardText (*getText)(int item);
  uint64_t dashboardFanCount;
  Result<uint8_t> (*ocModeGet)();
  Result<void> (*ocModeSet)(uint8_t mode);
  uint64_t storageLineCount;
  uint64_t extraSwitchPresent;
  bool (*extraSwitchGet)();
  void (*extraSwitchSet)(uint8_t state);
  const std::u16string& (*storageLineText)(size_t index);
  std::optional<ReadbackKind> (*readbackQuery)(uint16_t promptToken);
  std::u16string (*readbackText)(uint16_t promptToken, uint8_t type);
};
const BoardInfoTable& BoardInfo();

// Once a setup run: locates the memory-profile protocol (absence is fine), loads the fan records
// and scans the storage lines.
void BoardInfoInit();

// The memory-profile provider BoardInfoInit found, or null.
const efi::MemoryProfileProtocol* BoardMemoryProfiles();

uint64_t BoardInfoReadValue(int number);
BoardText BoardInfoGetText(int item);
std::u16string BoardInfoDimmText(uint8_t slot);

// The overclocking mode: byte 436 of "Setup" (0-2 the tuning presets, 3 set by hand); 4 states.
inline constexpr uint8_t kOcModeCount = 4;
inline constexpr uint8_t kOcModeCustom = 3;
Result<uint8_t> OcModeGet();
// Stores a different mode, applies its preset and marks a reset due; nothing for the same mode.
Result<void> OcModeSet(uint8_t mode);
void OcModeSnapshot();
void OcModeDetectCustom();
// Page changes slide only while byte 437 of "Setup" is 0 (false without the variable).
bool PageSlideEnabled();

// The firmware update a capsule reset left in memory: its image, or nothing.
std::optional<Bytes> FindUpdateCapsule();
// The same over a given HOB list (the first HOB's address), for tests.
std::optional<Bytes> FindUpdateCapsuleIn(const void* hobList, const efi::Guid& capsuleGuid);

// The boot mode the hand-off block list names (its first, the hand-off info table's, field);
// nothing without the list.
std::optional<uint32_t> HobBootMode();
// The same over a given HOB list, for tests.
std::optional<uint32_t> HobBootModeIn(const void* hobList);
namespace boot_mode {
inline constexpr uint32_t kFlashUpdate = 0x12;
inline constexpr uint32_t kRecovery = 0x20;
}  // namespace boot_mode

// The ratio text: "36x", "36.25x", "36.025x".
std::u16string RatioText(uint64_t thousandths);
// A processor name of 38 or more characters breaks at its last blank within the first 38.
std::u16string ProcessorNameText(std::string_view name);

void BoardInfoRelease();

// The capsule GUID that a flash update made by the firmware's own tools carries.
inline constexpr efi::Guid kDefaultCapsuleGuid = {
    0x2188E6E0, 0x79F6, 0x501A, {0xB6, 0x10, 0x05, 0x09, 0xF4, 0xE3, 0x10, 0x9F}};

}  // namespace vorn::features
