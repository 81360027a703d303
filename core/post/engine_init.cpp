#include <algorithm>
#include <cstring>
#include <optional>

#include "core/post/boot_flow.h"
#include "core/post/post_flow.h"
#include "core/post/post_run.h"
#include "core/screen/post_messages.h"
#include "core/trace/trace.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::engine {
namespace {

// The OS asks through "OsIndications" to boot to the firmware's setup; the engine says it can.
constexpr uint64_t kBootToFirmwareUi = 0x1;
constexpr uintptr_t kTraceInfo = 0x40;
constexpr uint32_t kSupportedAttributes =
    efi::variable_attribute::kBootServiceAccess | efi::variable_attribute::kRuntimeAccess;
constexpr uint32_t kIndicationsAttributes = efi::variable_attribute::kNonVolatile | kSupportedAttributes;

Result<void> U64Write(const efi::Char16* name, uint32_t attributes, uint64_t value) {
  return fw::VariableWrite(name, efi::kGlobalVariableGuid, attributes, AsBytes(&value, sizeof value));
}

std::optional<uint64_t> U64Read(const efi::Char16* name, uint32_t* attributes = nullptr) {
  auto variable = fw::VariableReadAlloc(name, efi::kGlobalVariableGuid);
  if (!variable) return std::nullopt;
  uint64_t value = 0;
  std::memcpy(&value, variable->data.get(), std::min(variable->size, sizeof value));
  if (attributes != nullptr) *attributes = variable->attributes;
  return value;
}

// The engine says it can boot to setup. A firmware that already says so may keep the variable
// locked against others; the request is still the engine's to answer then.
bool BootToSetupAdvertised() {
  const auto written = U64Write(u"OsIndicationsSupported", kSupportedAttributes, kBootToFirmwareUi);
  if (written) return true;
  const auto supported = U64Read(u"OsIndicationsSupported");
  if (supported && (*supported & kBootToFirmwareUi) != 0) return true;
  TraceDebugMessage(kTraceInfo, "Vorn setup: OsIndicationsSupported not written (%r)\n", written.status());
  return false;
}

}  // namespace

void EngineInitDefault() {
  PostMessageAreaReset();
  if (!BootToSetupAdvertised()) return;
  uint32_t attributes = 0;
  const auto indications = U64Read(u"OsIndications", &attributes);
  if (!indications) {
    static_cast<void>(U64Write(u"OsIndications", kIndicationsAttributes, 0));
    return;
  }
  if ((*indications & kBootToFirmwareUi) == 0) return;
  static_cast<void>(BootFlowWrite(boot_flow::kFirmwareSetup));
  static_cast<void>(U64Write(u"OsIndications", attributes, *indications & ~kBootToFirmwareUi));
}

void SetupTimerCancel() { EnginePostFlow().waitTimer.Close(); }

}  // namespace vorn::engine
