/*
 * Installs the driver's hook table in the engine and reaches its hooks through the engine's own
 * lookup and dispatch. The installed table is shared by the tests, so each puts an empty one back
 * at its end. What a hook did is read from the state it leaves: the variable cache, or a flag set
 * by a protocol notification.
 */
#include "driver/hooks/driver_hooks.h"

#include <gtest/gtest.h>

#include "core/defaults/defaults.h"
#include "core/hooks/color_scheme.h"
#include "core/platform/platform_state.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_load.h"
#include "features/board/setup_services.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/setup_services.h"
#include "tests/core/engine_rig.h"

namespace vorn::driver {
namespace {

using engine::HookId;

TEST(DriverHooks, EveryHookIsPresentAndTheLastSpareIsEmpty) {
  engine::InstallHookTable(DriverHookTable());
  for (uint32_t id = uint32_t(engine::kFirstHook); id <= uint32_t(engine::kLastHook); ++id)
    EXPECT_TRUE(engine::HookLookup(HookId(id)).has_value()) << std::hex << id;
  // Present and empty differ: this id passes the loop above because its lookup has a value, though
  // the list inside holds nothing.
  EXPECT_TRUE(engine::HookLookup(HookId::HOOK_SPARE_27)->empty());

  // The colour scheme is answered by the engine's defaults.
  uint8_t entry4 = 0;
  engine::HookGetColorScheme(engine::ColorSchemeRequest().Want(4, &entry4));
  EXPECT_EQ(entry4, 0x01);
  engine::InstallHookTable({});
}

// F5 and the setup services load the defaults through the hook: its list must hold the loader.
TEST(DriverHooks, TheLoadDefaultsHookLoadsTheDefaults) {
  using namespace engine::rig;
  EngineRig rig;
  FormTables forms;
  // The two default sets differ, 7 and 3, so the value read at the end tells which one was loaded.
  forms.Page({{.variable = kSetup, .opcode = OneOfOpcode(4), .manufacturing = {7}, .standard = {3}}});
  forms.Install();
  ASSERT_TRUE(engine::DefaultsLoad().ok());
  ASSERT_TRUE(engine::VarCacheLoad(&engine::EngineVariables().standard).ok());
  // Byte 4 goes from the default 3 to 9 here, so a 3 after the dispatch can only come from the
  // hook.
  const uint8_t edited = 9;
  ASSERT_TRUE(engine::VarCacheSetValue(kSetup, 4, Bytes(&edited, 1)).ok());

  engine::InstallHookTable(DriverHookTable());
  engine::HookDispatchWithArgs(HookId::HOOK_LOAD_DEFAULTS, nullptr,
                               reinterpret_cast<uintptr_t>(&engine::EngineVariables().standard), 0);
  EXPECT_EQ(rig.Cached(kSetup)[4], 3);
  engine::InstallHookTable({});
}

bool& FixupsReadyWithServices() {
  static bool ready = false;
  return ready;
}
void EFIAPI ServicesReady(efi::Event, void*) {
  // Sampled while the notification runs; a check after the dispatch could not tell which came
  // first.
  FixupsReadyWithServices() = engine::EnginePlatformState().saveFixups.get() != nullptr;
}

// The setup services announce themselves last, when the save-time fix-ups are already in place.
TEST(DriverHooks, TheSetupServicesAreInstalledAfterTheSaveTimeFixUps) {
  engine::rig::EngineRig rig;
  FixupsReadyWithServices() = false;
  auto event = fw::CreateEvent(efi::event_type::kNotifySignal, efi::tpl::kCallback, ServicesReady, nullptr);
  ASSERT_TRUE(event);
  void* registration = nullptr;
  // Registered before the dispatch, since a notification is signalled only by later installs.
  ASSERT_EQ(fw::Boot().RegisterProtocolNotify(&efi::kSetupServicesReadyGuid, event->get(), &registration),
            efi::status::kSuccess);
  engine::InstallHookTable(DriverHookTable());
  engine::HookDispatch(HookId::HOOK_SETUP_SERVICES_INIT, nullptr);
  EXPECT_TRUE(FixupsReadyWithServices());
  engine::InstallHookTable({});
  efi::Handle image = fw::ImageHandle();
  // The interface leaves the handle before the services behind it are released.
  fw::Boot().UninstallProtocolInterface(image, &efi::kSetupServicesProtocolGuid, &features::SetupServices());
  features::SetupServicesRelease();
  engine::PlatformHookStateRelease();
}

}  // namespace
}  // namespace vorn::driver
