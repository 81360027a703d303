/*
 * Turns prompt tokens into short texts with the timings, drive strengths and voltages the memory
 * runs with, read live from the memory controller or from voltage protocols. A query classifies a
 * token through the lookup tables and probes which channels are populated; a later text call finds
 * the token again, reads its register field and formats it. The two steps share the flags behind
 * Present(), so a query has to run first for an absent channel to come out blank. On the two-DCT
 * platform even a read changes hardware state, because the controller is chosen through a select
 * register.
 */
#include "features/board/dram_readback.h"

#include <algorithm>
#include <span>

#include "core/platform/platform_hooks.h"
#include "features/board/board_registers.h"
#include "platform/base/format.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/board_sensors.h"

namespace vorn::features {
namespace {

namespace reg = board_registers;

// PlatformTypeRead's low nibble: which memory controller the processor has.
enum class MemoryController : uint8_t { None = 0, TwoDcts = 1, UmcBFirst = 2, UmcAFirst = 3 };

// ---- The tables --------------------------------------------------------------------------------

// A timing field of the family-15h controller; split registers hold channel A low and channel B
// at `splitShiftB`.
struct TimingRow {
  uint16_t token;
  uint16_t offset;  // in F2
  uint32_t mask;
  // The value is shifted down first and masked afterwards, so the mask is written for bit 0.
  uint8_t shift;
  uint8_t splitShiftB = 0;  // 0: not split
};
// Row 1993 is split: with a raw value of 0x01040208, channel A reads bits 0-10 as 520 and channel
// B reads from bit 16 as 260.
constexpr TimingRow kTimings[] = {
    {1981, 0x200, 0x1F, 0},    {1983, 0x200, 0x1F, 8},   {1985, 0x200, 0x1F, 16},     {1987, 0x200, 0x3F, 24},
    {2027, 0x094, 0x1, 20},    {1989, 0x204, 0x7F, 0},   {2066, 0x204, 0xF, 24},      {2068, 0x204, 0xF, 8},
    {2074, 0x204, 0xF, 12},    {1991, 0x20C, 0xF, 8},    {2076, 0x20C, 0xF, 12},      {2064, 0x20C, 0x1F, 0},
    {2070, 0x22C, 0x1F, 0},    {2072, 0x204, 0x3F, 16},  {1993, 0x2A0, 0x7FF, 0, 16}, {2086, 0x218, 0x3, 30},
    {2088, 0x218, 0xF, 24},    {2090, 0x218, 0xF, 16},   {2092, 0x218, 0xF, 8},       {2094, 0x218, 0xF, 0},
    {2096, 0x21C, 0xF, 28},    {2098, 0x21C, 0xF, 24},   {2100, 0x21C, 0x1F, 16},     {2102, 0x21C, 0x1F, 8},
    {2129, 0x214, 0xF, 16},    {2131, 0x214, 0xF, 8},    {2133, 0x214, 0xF, 0},       {2135, 0x20C, 0x7FF, 20},
    {2127, 0x094, 0x1, 15},    {2137, 0x208, 0x3FF, 20}, {2139, 0x208, 0xFFFF, 0},    {2141, 0x220, 0x3F, 8},
    {2143, 0x220, 0xF, 0},     {2145, 0x224, 0xFF, 24},  {2147, 0x224, 0xF, 8},       {2149, 0x224, 0x1F, 0},
    {2151, 0x228, 0xFF, 0, 8}, {2155, 0x22C, 0xFF, 24},
};
// The count makes the build fail if a row is dropped or added by accident while the table is
// edited.
static_assert(std::size(kTimings) == 38);
// This field counts from 0 for a value of 1.
constexpr uint16_t kCountedFromOne = 2027;

// A drive strength, read through the controller's indexed register pair.
struct DriveRow {
  uint16_t token;
  // Written to kDriveIndex to choose what kDriveData returns; it is not an offset in the register
  // space.
  uint32_t index;
  uint32_t mask;
};
constexpr DriveRow kDriveStrengths[] = {
    {2029, 0x3041, 0x3F},  {2030, 0x209041, 0x3F}, {2031, 0x4041, 0x3F}, {2032, 0x102041, 0x3F},
    {2033, 0x10041, 0x7F}, {2034, 0x18041, 0x7F},  {2035, 0x1B04D, 0xF},
};

// A timing field of the unified memory controller, by offset in the channel's register block.
struct UmcRow {
  uint16_t token;
  uint16_t offset;
  uint32_t mask;
  uint8_t shift;
};
// Some tokens also occur in kTimings with other offsets and masks, so the controller type has to
// be known before a table is searched. Two tokens may share a field, as 2068 and 2159 do. The
// register at 0x260 holds three values side by side, at bits 0-10, 11-21 and 22-31.
constexpr UmcRow kUmcTimings[] = {
    {1981, 0x204, 0x3F, 0},  {1985, 0x208, 0x3F, 16}, {1987, 0x204, 0x7F, 8},   {2104, 0x204, 0x3F, 16},
    {2106, 0x204, 0x3F, 24}, {2074, 0x20C, 0x1F, 8},  {2068, 0x20C, 0x1F, 0},   {2157, 0x208, 0xFF, 0},
    {2159, 0x20C, 0x1F, 0},  {2161, 0x20C, 0x1F, 8},  {2163, 0x210, 0x7F, 0},   {2165, 0x214, 0x1F, 8},
    {2167, 0x214, 0x7F, 16}, {2169, 0x218, 0x7F, 0},  {2171, 0x21C, 0xFFF, 20}, {2173, 0x220, 0xF, 24},
    {2175, 0x224, 0xF, 24},  {2177, 0x260, 0x7FF, 0}, {2179, 0x260, 0x7FF, 11}, {2181, 0x260, 0x3FF, 22},
    {2183, 0x214, 0x3F, 0},  {2185, 0x20C, 0x1F, 24}, {2187, 0x228, 0x1F, 8},   {2189, 0x228, 0xF, 0},
    {2191, 0x224, 0xF, 16},  {2193, 0x224, 0xF, 8},   {2195, 0x224, 0xF, 0},    {2197, 0x220, 0xF, 16},
    {2199, 0x220, 0xF, 8},   {2201, 0x220, 0xF, 0},   {2203, 0x254, 0x1F, 24},
};
static_assert(std::size(kUmcTimings) == 31);

// A voltage, read from the regulator driver's protocol (member 0 answers in millivolts).
struct VoltageRow {
  uint16_t token;
  // Each voltage has its own protocol GUID, yet all are called through the same
  // DramVoltageProtocol interface.
  efi::Guid protocol;
};
constexpr VoltageRow kVoltages[] = {
    {1814, {0x2AE82C66, 0x56F0, 0x47CC, {0xAC, 0x88, 0x64, 0x13, 0xDF, 0x3D, 0x2B, 0x13}}},
    {1840, {0x6AFC9097, 0x9A43, 0x4BDC, {0x80, 0xBF, 0x48, 0x71, 0x67, 0x96, 0x7D, 0xB8}}},
    {1913, efi::kDramVoltageProtocolGuid},
    {1916, {0xD9E31335, 0x3EAE, 0x43A0, {0x92, 0x7D, 0x35, 0x3E, 0x73, 0x0E, 0x9C, 0x02}}},
    {1919, {0x7A820971, 0x026C, 0x4413, {0x85, 0x09, 0xD1, 0x28, 0x27, 0x4A, 0x2B, 0x7B}}},
    {1922, {0x100B7135, 0x7E0D, 0x4F78, {0xA0, 0x11, 0x5C, 0xBD, 0x68, 0x39, 0xE9, 0x2A}}},
    {1926, {0x9655D846, 0x8F47, 0x4C1C, {0xBC, 0x18, 0x97, 0xC1, 0x83, 0x73, 0x93, 0xAE}}},
    {1934, {0xBA096440, 0x09FB, 0x4703, {0xA9, 0xFB, 0x10, 0xEF, 0x9C, 0xA4, 0x07, 0x78}}},
    {1936, {0xB5C460EC, 0xF065, 0x4B46, {0xA4, 0x6C, 0x57, 0xA5, 0x79, 0xB0, 0xBD, 0xA3}}},
};

// Ohms of the drive-strength codes: the first four tokens' table and the last three's.
struct Ohms {
  uint32_t code;
  std::u16string_view text;
};
// Tokens up to and including this one use kDataDrive, later ones kCommandDrive; a new
// drive-strength token must fall on the right side of it.
constexpr uint16_t kLastDataDrive = 2032;
constexpr Ohms kDataDrive[] = {{0, u"    0"},  {1, u"  120"},  {3, u"   60"}, {7, u"   40"},
                               {15, u"   30"}, {31, u"   24"}, {63, u"   20"}};
constexpr Ohms kCommandDrive[] = {{0, u"    0"},   {1, u"  480"},   {4, u"  240"},   {5, u"  160"},   {12, u"  120"},
                                  {13, u"   96"},  {15, u"   80"},  {21, u"   68"},  {48, u"   60"},  {49, u" 53.3"},
                                  {52, u"   48"},  {53, u" 43.6"},  {112, u"   40"}, {113, u" 36.9"}, {116, u" 34.3"},
                                  {117, u"   32"}, {124, u"   30"}, {125, u" 28.2"}, {127, u" 26.7"}};
// Equal to the text of code 0, so a timeout or an unlisted code looks the same as a zero setting.
constexpr std::u16string_view kUnknownOhms = u"    0";

// ---- The controller ----------------------------------------------------------------------------

constexpr uint16_t kDctSelect = 0x10C;  // F1
constexpr uint32_t kDctSelectMask = 0x7;
constexpr uint16_t kChipSelectBase0 = 0x040, kChipSelectBase1 = 0x048;  // F2
constexpr uint16_t kDriveIndex = 0x098, kDriveData = 0x09C;             // F2
constexpr uint32_t kDriveReady = 1u << 31;
// The controller answers an indexed read within a few register reads; a controller that never
// does gives no value rather than a frozen setup.
constexpr int kDriveReadyPolls = 1000;

constexpr uint32_t kUmcBase0 = 0x50000, kUmcBase1 = 0x150000;
constexpr uint32_t kUmcChannelConfig = 0x200;
constexpr uint32_t kUmcPresentMask = 0x7F;

// Both channels count as present until DramReadbackQuery has probed them.
struct Channels {
  bool a = true, b = true;
};
Channels& Present() {
  static Channels channels;
  return channels;
}

// A failed read and a type above 3 both become None, which leaves the voltages as the one kind of
// read-back on offer.
MemoryController PlatformController() {
  uint8_t type = 0;
  if (efi::IsError(engine::PlatformTypeRead(&type, nullptr))) return MemoryController::None;
  return type <= uint8_t(MemoryController::UmcAFirst) ? MemoryController(type) : MemoryController::None;
}

// Replaces the low three bits and keeps the rest of the register. The choice stays in force after
// the call, so code that reads a per-DCT register must select its own controller first.
void SelectDct(int dct) {
  const uint32_t select = reg::Read32(reg::kAddressMap, kDctSelect) & ~kDctSelectMask;
  reg::Write32(reg::kAddressMap, kDctSelect, select | uint32_t(dct));
}

// One non-zero chip-select base is enough to count the channel as populated. The controller probed
// here remains selected on return.
bool DctPopulated(int dct) {
  SelectDct(dct);
  return reg::Read32(reg::kDramController, kChipSelectBase0) != 0 ||
         reg::Read32(reg::kDramController, kChipSelectBase1) != 0;
}

bool UmcPopulated(uint32_t base) { return (reg::SmnRead(base + kUmcChannelConfig) & kUmcPresentMask) != 0; }

// Platform 2 keeps channel B at the first block, platform 3 channel A.
uint32_t UmcBase(MemoryController controller, bool channelB) {
  // With UmcBFirst, channel A therefore reads from 0x150000; with UmcAFirst it reads from 0x50000.
  const bool first = controller == MemoryController::UmcBFirst ? channelB : !channelB;
  return first ? kUmcBase0 : kUmcBase1;
}

template <class Row>
bool InTable(std::span<const Row> rows, uint16_t token) {
  return std::any_of(rows.begin(), rows.end(), [token](const Row& row) { return row.token == token; });
}

// An empty result means that the token is no timing at all, which ChannelText takes as the cue to
// try the drive strengths.
std::optional<uint32_t> TimingValue(uint16_t token, bool channelB) {
  std::optional<uint32_t> value;
  for (const TimingRow& row : kTimings) {
    if (row.token != token) continue;
    // Set before the presence check, so that a timing token on an absent channel still counts as a
    // timing.
    value = 0;
    if (!(channelB ? Present().b : Present().a)) continue;
    SelectDct(channelB ? 1 : 0);
    const uint32_t raw = reg::Read32(reg::kDramController, row.offset);
    // A split field moves to the upper position for channel B; other rows use one shift for both
    // channels.
    const uint8_t shift = channelB && row.splitShiftB != 0 ? row.splitShiftB : row.shift;
    value = (raw >> shift) & row.mask;
  }
  // A raw bit of 0 is shown as 1 and a raw bit of 1 as 2.
  if (value && token == kCountedFromOne) ++*value;
  return value;
}

// For an absent channel or a token outside the table no register is touched, and the value 0 goes
// on to DriveStrengthText, which answers "xxxxx" for an unknown token.
std::u16string DriveStrength(uint16_t token, bool channelB) {
  uint32_t value = 0;
  for (const DriveRow& row : kDriveStrengths) {
    if (row.token != token || !(channelB ? Present().b : Present().a)) continue;
    SelectDct(channelB ? 1 : 0);
    // The index write starts the access. The data register may be read only after the ready bit
    // appears in the index register, or it could still hold an earlier result.
    reg::Write32(reg::kDramController, kDriveIndex, row.index);
    int polls = 0;
    while ((reg::Read32(reg::kDramController, kDriveIndex) & kDriveReady) == 0 && ++polls < kDriveReadyPolls) {
    }
    // The counter reaches the limit only when 1000 reads in a row found the bit clear; a success
    // on the last permitted read leaves it at 999.
    if (polls == kDriveReadyPolls) return std::u16string(kUnknownOhms);
    value = reg::Read32(reg::kDramController, kDriveData) & row.mask;
  }
  return DriveStrengthText(token, value);
}

// Padded to five characters, the width of the ohm texts, so 16 becomes three spaces and "16".
std::u16string Number(uint32_t value) { return WideFormat(u"%5d", value); }

// Reads the hardware again on each call but relies on the presence flags of the last query.
std::u16string ChannelText(uint16_t token, bool channelB) {
  const bool present = channelB ? Present().b : Present().a;
  switch (PlatformController()) {
    case MemoryController::TwoDcts: {
      const auto timing = TimingValue(token, channelB);
      // The drive strength is looked up just for tokens that are not timings, which spares the
      // timings the indexed access and its polling.
      std::u16string drive = timing ? std::u16string() : DriveStrength(token, channelB);
      if (!present) return {};
      return timing ? Number(*timing) : drive;
    }
    case MemoryController::UmcBFirst:
    case MemoryController::UmcAFirst: {
      if (!present) return {};
      // Stays 0 for a token without a row, so a present channel then shows "    0" rather than an
      // empty box.
      uint32_t value = 0;
      const uint32_t base = UmcBase(PlatformController(), channelB);
      for (const UmcRow& row : kUmcTimings)
        if (row.token == token) value = (reg::SmnRead(base + row.offset) >> row.shift) & row.mask;
      return Number(value);
    }
    case MemoryController::None: return {};
  }
  return {};
}

// An unknown token, a protocol that is not installed, a null Read member and a failed call all end
// as "0.000V".
std::u16string VoltageText(uint16_t token) {
  const auto* row = std::find_if(std::begin(kVoltages), std::end(kVoltages),
                                 [token](const VoltageRow& each) { return each.token == token; });
  if (row == std::end(kVoltages)) return DramVoltageText(0);
  auto protocol = fw::LocateProtocol<efi::DramVoltageProtocol>(row->protocol);
  uint64_t millivolts = 0;
  // Reset on failure too, so that nothing a failing driver may have written to the variable is
  // displayed.
  if (!protocol || (*protocol)->Read == nullptr || efi::IsError((*protocol)->Read(&millivolts))) millivolts = 0;
  return DramVoltageText(millivolts);
}

}  // namespace

// Only the tables of the detected controller are searched, so a timing token that belongs to the
// other kind of controller gets no per-channel boxes.
std::optional<ReadbackKind> DramReadbackQuery(uint16_t promptToken) {
  const MemoryController controller = PlatformController();
  if (controller == MemoryController::TwoDcts) {
    // Probed before the table lookup, so a query for any token refreshes both flags. Channel B
    // goes second and leaves DCT 1 selected.
    Present().a = DctPopulated(0);
    Present().b = DctPopulated(1);
    if (InTable<TimingRow>(kTimings, promptToken) || InTable<DriveRow>(kDriveStrengths, promptToken))
      return ReadbackKind::PerChannel;
  } else if (controller == MemoryController::UmcBFirst || controller == MemoryController::UmcAFirst) {
    Present().a = UmcPopulated(UmcBase(controller, false));
    Present().b = UmcPopulated(UmcBase(controller, true));
    if (InTable<UmcRow>(kUmcTimings, promptToken)) return ReadbackKind::PerChannel;
  }
  // Voltages come from protocols and not from the controller, so they are offered even when the
  // controller is None.
  if (InTable<VoltageRow>(kVoltages, promptToken)) return ReadbackKind::Voltage;
  return std::nullopt;
}

std::u16string DramReadbackText(uint16_t promptToken, uint8_t type) {
  constexpr uint8_t kPlaceholder = 4;  // a box of its own kind shows a zero count
  switch (type) {
    case uint8_t(ReadbackType::ChannelA): return ChannelText(promptToken, false);
    case uint8_t(ReadbackType::ChannelB): return ChannelText(promptToken, true);
    case kPlaceholder: return WideFormat(u"%3d", 0);
    case uint8_t(ReadbackType::Voltage): return VoltageText(promptToken);
    default: return {};
  }
}

// Whole volts and the remainder are printed apart, with the remainder padded to three digits: 1035
// gives 1 and 35, shown as "1.035V".
std::u16string DramVoltageText(uint64_t millivolts) {
  constexpr uint64_t kMillivolts = 1000;
  if (millivolts == 0) return u"0.000V";
  return WideFormat(u"%d.%03dV", millivolts / kMillivolts, millivolts % kMillivolts);
}

std::u16string DriveStrengthText(uint16_t token, uint32_t value) {
  if (!InTable<DriveRow>(kDriveStrengths, token)) return u"xxxxx";
  // The same code means different ohms in the two tables: 15 is 30 ohms for token 2029 but 80 ohms
  // for token 2033.
  const std::span<const Ohms> table = token <= kLastDataDrive ? std::span<const Ohms>(kDataDrive) : kCommandDrive;
  const auto found = std::find_if(table.begin(), table.end(), [value](const Ohms& each) { return each.code == value; });
  return std::u16string(found != table.end() ? found->text : kUnknownOhms);
}

}  // namespace vorn::features
