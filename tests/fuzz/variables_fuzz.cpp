// The stored variables the engine reads at the start and on entering setup, each seeded from a
// record of the input (tests/fuzz/fuzz_records.h; the tag picks the variable): "Setup" and the
// other fixed variables at any size, the password store, the orders, the default stores and
// default orders, BootFlow and OsIndications. The cache and the defaults are loaded over them, the
// passwords, logo mode and boot flow read, and the legacy groups walked; the front end's own
// stored lists (front page layout, pinned questions, change log) are parsed from the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/boot/legacy_order_parts.h"
#include "core/defaults/defaults.h"
#include "core/passwords/setup_passwords.h"
#include "core/post/boot_flow.h"
#include "core/variables/engine_setup_variable.h"
#include "core/variables/var_cache_load.h"
#include "features/modes/change_log.h"
#include "features/modes/front_page.h"
#include "features/modes/pinned_items.h"
#include "tests/core/engine_rig.h"
#include "tests/fuzz/fuzz_firmware.h"
#include "tests/fuzz/fuzz_records.h"

namespace {

using namespace vorn::engine;
using Bytes8 = std::vector<uint8_t>;

constexpr const efi::Guid& kBootFlowGuid = vorn::engine::kBootFlowVariableGuid;
constexpr uint32_t kNvBsRt = 7;

// The fixed variables a record may stand for, then those outside the setup data.
constexpr SetupVariable kFixed[] = {
    SetupVariable::Setup,         SetupVariable::PlatformLanguage, SetupVariable::BootTimeout,
    SetupVariable::UserDefaults,  SetupVariable::EntryList,        SetupVariable::EngineSetup,
    SetupVariable::DriveSecurity, SetupVariable::BootOrder,        SetupVariable::LegacyDeviceOrder,
    SetupVariable::DriverOrder,   SetupVariable::BootNowCount,     SetupVariable::BootOptionCount,
};
enum class Other : uint8_t {
  StandardDefaults,
  ManufacturingDefaults,
  DefaultBootOrder,
  DefaultLegacyDevOrder,
  BootFlow,
  OsIndications,
  Count,
};

void Seed(rig::EngineRig& rig, const vorn::fuzz::FuzzRecord& record) {
  Bytes8 value(record.bytes.begin(), record.bytes.end());
  const size_t choice = record.tag % (std::size(kFixed) + size_t(Other::Count));
  if (choice < std::size(kFixed)) {
    rig.Seed(Index(kFixed[choice]), std::move(value));
    return;
  }
  auto& variables = rig.machine.Variables();
  switch (Other(choice - std::size(kFixed))) {
    case Other::StandardDefaults: variables.Seed(kStandardDefaultsName, kDefaultStoreGuid, kNvBsRt, value); break;
    case Other::ManufacturingDefaults:
      variables.Seed(kManufacturingDefaultsName, kDefaultStoreGuid, kNvBsRt, value);
      break;
    case Other::DefaultBootOrder: variables.Seed(u"DefaultBootOrder", kDefaultBootOrderGuid, kNvBsRt, value); break;
    case Other::DefaultLegacyDevOrder:
      variables.Seed(u"DefaultLegacyDevOrder", kDefaultLegacyDevOrderGuid, kNvBsRt, value);
      break;
    case Other::BootFlow: variables.Seed(u"BootFlow", kBootFlowGuid, kNvBsRt, value); break;
    case Other::OsIndications: variables.Seed(u"OsIndications", efi::kGlobalVariableGuid, kNvBsRt, value); break;
    case Other::Count: break;
  }
}

void WalkLegacyGroups() {
  const auto order = StoredLegacyDevOrder();
  if (!order) return;
  for (const LegacyGroupView& group : LegacyGroupsOf(order->bytes())) (void)GroupEntries(order->bytes(), group);
}

void ParseFrontEndLists(vorn::Bytes bytes) {
  static constexpr uint16_t kPanels[] = {3, 4, 5, 6};
  (void)vorn::features::FpLayoutFromStored(bytes, kPanels);
  (void)vorn::features::PinnedRecordsParse(bytes);
  (void)vorn::features::ChangeLogSplit(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto records = vorn::fuzz::SplitRecords(vorn::Bytes(data, size));
  {
    rig::EngineRig rig(vorn::fuzz::EngineMachine());
    for (const auto& record : records) Seed(rig, record);
    (void)VarCacheLoad();
    (void)DefaultsLoad();
    (void)VarCacheLoad(&EngineVariables().standard);
    (void)SetupPasswordsRead();
    (void)SetupPasswordsInstalled();
    (void)ReadLogoMode();
    (void)BootFlowValue();
    WalkLegacyGroups();
    for (const auto& record : records) ParseFrontEndLists(record.bytes);
  }
  if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) std::abort();
  return 0;
}
