#include "board/variable_seeds.h"

#include <array>
#include <vector>

#include "board/board_settings.h"
#include "board/forms/board_forms.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/driver_health.h"

namespace vorn::board {
namespace {

// The setup driver's own variable holds the setup passwords: the operating system may not read it.
constexpr uint32_t kNvBs = efi::variable_attribute::kNonVolatile | efi::variable_attribute::kBootServiceAccess;
constexpr uint32_t kBs = efi::variable_attribute::kBootServiceAccess;
constexpr uint32_t kNvBsRt = efi::variable_attribute::kNonVolatile | efi::variable_attribute::kBootServiceAccess |
                             efi::variable_attribute::kRuntimeAccess;

constexpr std::array<uint8_t, sizeof(uint16_t)> kBootTimeout = {uint8_t(kBootTimeoutSeconds),
                                                                uint8_t(kBootTimeoutSeconds >> 8)};

constexpr std::array<uint8_t, kEngineVariableSize> EngineVariable() {
  std::array<uint8_t, kEngineVariableSize> value{};  // no passwords
  value[kQuietBootModeByte] = kQuietBootMode;
  return value;
}
constexpr auto kEngineVariable = EngineVariable();

constexpr std::array<uint8_t, kBoardItemControlSize> BoardItemControl() {
  std::array<uint8_t, kBoardItemControlSize> value{};
  value[kPostPromptByte] = 1;
  value[kBootMenuKeyByte] = 1;
  value[kNetworkUpdateItemByte] = 1;
  return value;
}
constexpr auto kBoardItemControl = BoardItemControl();

constexpr std::array<uint8_t, kNetworkStackSize> NetworkStack() {
  std::array<uint8_t, kNetworkStackSize> value{};
  value[kNetworkStackEnabledByte] = 1;
  return value;
}
constexpr auto kNetworkStack = NetworkStack();

// The language row of the board's forms stands for one entry.
constexpr std::array<uint8_t, sizeof(uint16_t)> kLanguageRowCount = {1, 0};
// A fan's "ZFan" bytes from its first: control, profile, -, -, limit, T3, D3, then T2, D2 and T1,
// D1 for each control type.
constexpr void SeedFan(std::array<uint8_t, kFanSettingsSize>& value, size_t at) {
  constexpr size_t kControl = 0, kT3 = 5, kD3 = 6, kT2 = 7, kD2 = 9, kT1 = 0x0B, kD1 = 0x0D, kTypes = 2;
  value[at + kControl] = kFanAutomaticControl;
  value[at + kT3] = kManualSeed.t3;
  value[at + kD3] = kManualSeed.d3Percent;
  for (size_t type = 0; type < kTypes; ++type) {
    value[at + kT2 + type] = kManualSeed.t2;
    value[at + kD2 + type] = kManualSeed.d2Percent;
    value[at + kT1 + type] = kManualSeed.t1;
    value[at + kD1 + type] = kManualSeed.d1Percent;
  }
}
constexpr std::array<uint8_t, kFanSettingsSize> FanSettings() {
  std::array<uint8_t, kFanSettingsSize> value{};
  SeedFan(value, 0);
  SeedFan(value, kFan2SettingsOffset);
  value[kFan1LimitByte] = kFan1LimitSeed;
  return value;
}
constexpr auto kFanSettings = FanSettings();

constexpr std::array<uint8_t, kFanCurvesSize> FanCurves() {
  std::array<uint8_t, kFanCurvesSize> value{};
  size_t at = 0;
  for (const CurveSeed& curve : {kCpuFanThreePoint, kCpuFanTwoPoint, kChassisFanThreePoint, kChassisFanTwoPoint}) {
    for (uint8_t t : curve.t) value[at++] = t;
    for (uint8_t d : curve.d) value[at++] = d;
  }
  for (const uint8_t* offsets : {kTurboOffsets, kTurboOffsets, kSilentOffsets, kSilentOffsets})
    for (size_t i = 0; i < 5; ++i) value[at++] = offsets[i];
  return value;
}
constexpr auto kFanCurves = FanCurves();
constexpr std::array<uint8_t, kOcSettingsSize> kOcSettings{};

// Later parts of the board add their variables here.
constexpr VariableSeed kBoardSeeds[] = {
    {u"BootTimeout", kBootTimeoutGuid, kNvBsRt, kBootTimeout},
    {efi::kEngineSetupVariableName, kEngineVariableGuid, kNvBs, kEngineVariable},
    {efi::kBoardItemControlName, kBoardItemControlGuid, kNvBsRt, kBoardItemControl},
    {efi::kNetworkStackVariableName, kNetworkStackGuid, kNvBsRt, kNetworkStack},
    {u"LanguageRows", special_store::kLanguageRows.guid, kBs, kLanguageRowCount},
    {u"ZFan", kSetupVariableGuid, kNvBsRt, kFanSettings},
    {u"ZFanConfig", kSetupVariableGuid, kNvBsRt, kFanCurves},
    {efi::kOcSettingsVariableName, kOcSettingsGuid, kNvBsRt, kOcSettings},
};

// The driver-health row of the board's forms stands for one entry a driver that reports its
// health; the devices are connected by now, so their drivers are counted once here.
// "Setup" as the board's forms give its defaults, so that a fresh machine starts from the values
// its setup calls the defaults; the bytes no question owns are the board's own.
Result<void> PlatformSetupSeed() {
  std::vector<uint8_t> value = TRY(BoardSetupDefaults());
  if (value.size() != kSetupVariableSize) return Fail(status::kVolumeCorrupted);
  value[kCsmPolicyChoiceByte] = kCsmPolicyChoiceSeed;
  const VariableSeed seed{kSetupVariableName, kSetupVariableGuid, kNvBsRt, value};
  return SeedVariables({&seed, 1});
}

Result<void> HealthDriversCount() {
  auto handles = fw::LocateHandles(efi::kDriverHealthProtocolGuid);
  const uint16_t count = handles ? uint16_t(handles->size()) : 0;
  return Check(
      fw::Runtime().SetVariable(u"HealthDriverCount", &special_store::kHealthDrivers.guid, kBs, sizeof count, &count));
}

bool Exists(const VariableSeed& seed) {
  uintptr_t size = 0;
  const efi::Status status = fw::Runtime().GetVariable(seed.name, &seed.vendor, nullptr, &size, nullptr);
  return status == efi::status::kBufferTooSmall || status == efi::status::kSuccess;
}

}  // namespace

Result<void> SeedVariables(std::span<const VariableSeed> seeds) {
  for (const auto& seed : seeds) {
    if (Exists(seed)) continue;
    TRY_STATUS(
        fw::Runtime().SetVariable(seed.name, &seed.vendor, seed.attributes, seed.value.size(), seed.value.data()));
  }
  return Ok();
}

Result<void> SeedVariables() {
  TRY(SeedVariables(kBoardSeeds));
  TRY(PlatformSetupSeed());
  return HealthDriversCount();
}

}  // namespace vorn::board
