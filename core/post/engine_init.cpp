#include <cstring>

#include "core/post/boot_flow.h"
#include "core/post/post_flow.h"
#include "core/post/post_run.h"
#include "core/screen/post_messages.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::engine {
namespace {

// The OS asks through "OsIndications" to boot to the firmware's setup; the engine says it can.
constexpr uint64_t kBootToFirmwareUi = 0x1;
constexpr uint32_t kSupportedAttributes =
    efi::variable_attribute::kBootServiceAccess | efi::variable_attribute::kRuntimeAccess;
constexpr uint32_t kIndicationsAttributes = efi::variable_attribute::kNonVolatile | kSupportedAttributes;

Result<void> U64Write(const efi::Char16* name, uint32_t attributes, uint64_t value) {
  return fw::VariableWrite(name, efi::kGlobalVariableGuid, attributes, AsBytes(&value, sizeof value));
}

}  // namespace

void EngineInitDefault() {
  PostMessageAreaReset();
  if (!U64Write(u"OsIndicationsSupported", kSupportedAttributes, kBootToFirmwareUi)) return;
  auto indications = fw::VariableReadAlloc(u"OsIndications", efi::kGlobalVariableGuid);
  if (!indications) {
    static_cast<void>(U64Write(u"OsIndications", kIndicationsAttributes, 0));
    return;
  }
  uint64_t value = 0;
  std::memcpy(&value, indications->data.get(), std::min(indications->size, sizeof value));
  if ((value & kBootToFirmwareUi) == 0) return;
  static_cast<void>(BootFlowWrite(boot_flow::kFirmwareSetup));
  static_cast<void>(U64Write(u"OsIndications", indications->attributes, value & ~kBootToFirmwareUi));
}

void SetupTimerCancel() { EnginePostFlow().waitTimer.Close(); }

}  // namespace vorn::engine
