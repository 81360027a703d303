#include "driver/hooks/driver_hooks.h"

#include <gtest/gtest.h>

#include "core/hooks/color_scheme.h"

namespace vorn::driver {
namespace {

using engine::HookId;

TEST(DriverHooks, EveryHookIsPresentAndTheLastSpareIsEmpty) {
  engine::InstallHookTable(DriverHookTable());
  for (uint32_t id = uint32_t(engine::kFirstHook); id <= uint32_t(engine::kLastHook); ++id)
    EXPECT_TRUE(engine::HookLookup(HookId(id)).has_value()) << std::hex << id;
  EXPECT_TRUE(engine::HookLookup(HookId::HOOK_SPARE_27)->empty());

  // The colour scheme is answered by the engine's defaults.
  uint8_t entry4 = 0;
  engine::HookGetColorScheme(engine::ColorSchemeRequest().Want(4, &entry4));
  EXPECT_EQ(entry4, 0x01);
  engine::InstallHookTable({});
}

}  // namespace
}  // namespace vorn::driver
