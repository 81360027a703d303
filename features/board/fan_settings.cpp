/*
 * Bridges the fan records to firmware storage, hardware registers and other drivers. A load
 * gathers three optional calibration variables, passes them with the setup bytes to the shared
 * FanState, and then publishes its current records as a protocol interface. An apply wraps the fan
 * I/O protocol, when it can be located, as a register device and hands it to the same state.
 * Teardown uninstalls the interface and clears the handle that marks it as published.
 */
#include "features/board/fan_settings.h"

#include <optional>

#include "core/variables/platform_setup_variable.h"
#include "platform/services/firmware.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/fan_io.h"

namespace vorn::features::fans {
namespace {

constexpr efi::Char16 kHwmFeaturesName[] = u"SetupHWMFeatures";
constexpr efi::Char16 kCalibrateFlagName[] = u"FanCalibrateFlag";
constexpr efi::Char16 kCalibrateDataName[] = u"FanCalibrateData";

class FanIoRegisters : public FanRegisters {
 public:
  explicit FanIoRegisters(efi::FanIoProtocol& io) : io_(io) {}
  uint8_t Read(uint8_t bank, uint8_t reg) override {
    uint8_t value = 0;
    // A missing function or a failed read yields 0, so callers cannot tell a failure from a
    // register that holds 0.
    if (io_.ReadRegister == nullptr || io_.ReadRegister(bank, reg, &value) != efi::status::kSuccess) return 0;
    return value;
  }
  void Write(uint8_t bank, uint8_t reg, uint8_t value) override {
    if (io_.WriteRegister != nullptr) io_.WriteRegister(bank, reg, value);
  }

 private:
  efi::FanIoProtocol& io_;
};

struct Published {
  efi::Handle handle = nullptr;
};
Published published;

std::optional<fw::VariableData> ReadVariable(const efi::Char16* name, const efi::Guid& guid) {
  auto read = fw::VariableReadAlloc(name, guid);
  if (!read) return std::nullopt;
  return std::move(read).value();
}

void Publish() {
  if (published.handle != nullptr) return;
  efi::Handle handle = nullptr;
  // The null handle asks the firmware to create a new one; it is stored on success alone, so a
  // failed install is tried again by the next load.
  if (fw::Boot().InstallProtocolInterface(&handle, &kFanSettingsProtocolGuid, efi::InterfaceType::Native,
                                          Fans().Current().data()) == efi::status::kSuccess)
    published.handle = handle;
}

}  // namespace

FanState& Fans() {
  static FanState state;
  return state;
}

bool FanVariablesLoad(MutableBytes zfan, Bytes zfanConfig) {
  const auto flags = ReadVariable(kCalibrateFlagName, engine::kPlatformSetupVariableGuid);
  const auto data = ReadVariable(kCalibrateDataName, kFanCalibrateDataGuid);
  const auto hwm = ReadVariable(kHwmFeaturesName, engine::kPlatformSetupVariableGuid);
  FanInputs inputs{zfan, zfanConfig};
  if (flags) inputs.calibrateFlags = flags->bytes();
  if (data) inputs.calibrateData = data->bytes();
  if (hwm) inputs.hwmFeatures = hwm->bytes();
  // Calibration variables that could not be read leave their inputs at the defaults; publishing
  // waits until the records have been rebuilt.
  if (!Fans().Load(inputs)) return false;
  Publish();
  return true;
}

bool FanApplySettings(MutableBytes zfan, uint32_t fanId, FanMode mode, const FanCurve& manual, CurveMark type,
                      bool fanOff) {
  auto io = fw::LocateProtocol<efi::FanIoProtocol>(efi::kFanIoProtocolGuid);
  if (!io) return Fans().Apply(zfan, nullptr, fanId, mode, manual, type, fanOff);
  FanIoRegisters registers(**io);
  return Fans().Apply(zfan, &registers, fanId, mode, manual, type, fanOff);
}

void FanSettingsUnpublish() {
  if (published.handle == nullptr) return;
  // Uninstalling must name the same interface pointer that was installed, so Current() has to keep
  // its storage in place.
  fw::Boot().UninstallProtocolInterface(published.handle, &kFanSettingsProtocolGuid, Fans().Current().data());
  published.handle = nullptr;
}

}  // namespace vorn::features::fans
