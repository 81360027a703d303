// The save of the main road under faults: every variable write failing in turn, and every pool
// allocation failing in turn, while a setting and the boot order are being saved. Whatever fails,
// the user is told (or the error comes back), nothing is reported as saved that was not, and the
// stored boot order still names every option it named before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/boot/boot_options.h"
#include "core/boot/option_delete.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_load.h"
#include "pages/front/front_links.h"
#include "pages/hotkeys/save_settings.h"
#include "platform/uefi/protocols/post_services.h"
#include "tests/core/engine_rig.h"
#include "tests/firmware/pool_allocator.h"
#include "tests/firmware/variable_store.h"

namespace vorn::features::test {
namespace {

using namespace engine::rig;

constexpr uint16_t kPlaceholder = 0xFFF0;
constexpr uint8_t kStoredSetupByte = 0x11;
constexpr uint8_t kEditedSetupByte = 0x22;
constexpr size_t kSetupSize = 439;
const std::vector<uint16_t> kStoredOrder = {2, 1, 3};
const std::vector<uint16_t> kEditedOrder = {3, 1, 2};  // Boot0002 disabled keeps the last slot

Bytes8 LoadOption(uint32_t attributes) {
  Bytes8 out(sizeof attributes);
  std::memcpy(out.data(), &attributes, sizeof attributes);
  out.insert(out.end(), {4, 0, 'A', 0, 0, 0, 0x7F, 0xFF, 4, 0});
  return out;
}

std::vector<uint16_t> Numbers(const Bytes8& bytes) {
  std::vector<uint16_t> out(bytes.size() / sizeof(uint16_t));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(uint16_t));
  return out;
}

struct Shown {
  static inline int boxes = 0;
  static void Box(std::u16string_view, std::u16string_view) { ++boxes; }
};

// Setup entered with three boot options, one setting and the boot order edited (Boot0003 first,
// Boot0002 disabled), then F10's save.
struct SaveRoad {
  SaveRoad() {
    Shown::boxes = 0;
    pages::FrontLinks() = pages::FrontEndLinks{};
    pages::FrontLinks().messageBox = Shown::Box;
    engine::EngineBootOptions().boot = {Option(1, kActive), Option(2, kActive), Option(3, kActive)};
    engine::EngineBootOptions().bootPlaceholder = kPlaceholder;
    for (const char16_t* name : {u"Boot0001", u"Boot0002", u"Boot0003"})
      rig.machine.Variables().Seed(name, efi::kGlobalVariableGuid, kNvBsRt, LoadOption(kActive));
    rig.Seed(kSetup, Bytes8(kSetupSize, kStoredSetupByte));
    rig.Seed(kBootOrder, U16s({2, 1, 3}));
    rig.machine.ForgiveCurrentPool();
  }
  ~SaveRoad() { pages::FrontLinks() = pages::FrontEndLinks{}; }

  // Loads the cache and makes the edits; false when a fault stopped it (setup would not open).
  bool EnterAndEdit() {
    if (!engine::VarCacheLoad().ok()) return false;
    if (!engine::VarCacheSetValue(kSetup, 0, Bytes8{kEditedSetupByte}).ok()) return false;
    if (!engine::VarCacheSetValue(kBootOrder, 0, U16s({3})).ok()) return false;
    return engine::VarCacheSetValue(kBootOrder, 2 * sizeof(uint16_t), U16s({kPlaceholder})).ok();
  }

  std::vector<uint16_t> StoredOrder() { return Numbers(rig.Stored(kBootOrder).value_or(Bytes8{})); }
  uint8_t StoredSetupByte() { return rig.Stored(kSetup).value_or(Bytes8{0}).at(0); }

  // The stored order is the one before or the one saved, never one that lost or doubled an option.
  void ExpectOrderKept(const std::string& what) {
    std::vector<uint16_t> order = StoredOrder();
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<uint16_t>{1, 2, 3})) << what;
  }
  // The setting, the order and the option the order disabled.
  void ExpectAllSaved(const std::string& what) {
    EXPECT_EQ(StoredSetupByte(), kEditedSetupByte) << what;
    EXPECT_EQ(StoredOrder(), kEditedOrder) << what;
    EXPECT_EQ(StoredAttributes(u"Boot0002"), 0u) << what;
  }
  uint32_t StoredAttributes(const char16_t* name) {
    const Bytes8 option = rig.machine.Variables().Read(name, efi::kGlobalVariableGuid).value_or(Bytes8(4, 0xFF));
    uint32_t attributes;
    std::memcpy(&attributes, option.data(), sizeof attributes);
    return attributes;
  }

  EngineRig rig;
};

TEST(SaveFaults, EachFailingVariableWriteIsShownAndASecondSaveCompletesIt) {
  bool faultFired = true;
  for (uint64_t nth = 1; faultFired; ++nth) {
    const std::string what = "write " + std::to_string(nth) + " fails";
    SaveRoad road;
    ASSERT_TRUE(road.EnterAndEdit());
    road.rig.machine.FailVariableWrite(nth);
    const pages::SaveOutcome outcome = pages::SaveBootOptions();
    faultFired = !road.rig.machine.Variables().FailureArmed();
    road.rig.machine.FailVariableWrite(0);
    road.ExpectOrderKept(what);
    if (!faultFired) {
      EXPECT_EQ(outcome, pages::SaveOutcome::Saved) << what;
      road.ExpectAllSaved(what);
      break;
    }
    EXPECT_EQ(outcome, pages::SaveOutcome::WriteFailed) << what;
    EXPECT_EQ(Shown::boxes, 1) << what;
    // The edits are still in the cache: saving again writes all of them.
    ASSERT_EQ(pages::SaveBootOptions(), pages::SaveOutcome::Saved) << what;
    road.ExpectAllSaved(what);
    ASSERT_LT(nth, 200u) << "the save never ends";
  }
}

// What a deletion needs of the POST services: the box that confirms it.
efi::Status EFIAPI DeletionBox(const efi::Char16*, const efi::Char16*, uint8_t, uint8_t*) {
  return efi::status::kSuccess;
}

TEST(SaveFaults, AnOptionDeletedInSetupStaysWhileTheOrderIsNotWritten) {
  SaveRoad road;
  efi::PostServicesProtocol post{};
  post.PostShowMessageBox = DeletionBox;
  efi::Handle postHandle = nullptr;
  road.rig.machine.Install(&postHandle, efi::kPostServicesProtocolGuid, &post);
  ASSERT_TRUE(road.EnterAndEdit());
  ASSERT_EQ(engine::BootOptionDelete(2), efi::status::kSuccess);

  road.rig.machine.Variables().WriteProtect(u"BootOrder", efi::kGlobalVariableGuid);
  EXPECT_EQ(pages::SaveBootOptions(), pages::SaveOutcome::WriteFailed);
  EXPECT_EQ(road.StoredOrder(), kStoredOrder);
  EXPECT_TRUE(road.rig.machine.Variables().Read(u"Boot0002", efi::kGlobalVariableGuid).has_value())
      << "the stored order still names Boot0002";
  EXPECT_EQ(road.rig.machine.Uninstall(postHandle, efi::kPostServicesProtocolGuid, &post), efi::status::kSuccess);
}

TEST(SaveFaults, EachFailingAllocationIsAnErrorNeverAFalseSave) {
  bool faultFired = true;
  for (uint64_t nth = 1; faultFired; ++nth) {
    const std::string what = "allocation " + std::to_string(nth) + " fails";
    SaveRoad road;
    road.rig.machine.FailAllocation(nth);
    const bool entered = road.EnterAndEdit();
    const pages::SaveOutcome outcome = entered ? pages::SaveBootOptions() : pages::SaveOutcome::Refused;
    faultFired = !road.rig.machine.Pool().FailureArmed();
    road.rig.machine.FailAllocation(0);
    road.ExpectOrderKept(what);
    if (!entered) {
      EXPECT_EQ(road.StoredSetupByte(), kStoredSetupByte) << what;
      EXPECT_EQ(road.StoredOrder(), kStoredOrder) << what;
    } else if (outcome == pages::SaveOutcome::Saved) {
      road.ExpectAllSaved(what);
    } else {
      EXPECT_EQ(outcome, pages::SaveOutcome::WriteFailed) << what;
      EXPECT_EQ(Shown::boxes, 1) << what << ": a save that did not complete is shown";
    }
    ASSERT_LT(nth, 2000u) << "the road never ends";
  }
}

}  // namespace
}  // namespace vorn::features::test
