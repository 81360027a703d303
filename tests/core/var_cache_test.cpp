#include "core/variables/var_cache.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/save/save_changes.h"
#include "core/variables/order_edit.h"
#include "tests/core/engine_rig.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/hii/config_access_driver.h"
#include "tests/firmware/hii/packages.h"

namespace vorn::engine {
namespace {

using namespace rig;

constexpr uint32_t kPageCount = Index(SetupVariable::DynamicPageCount);
constexpr uint16_t P = 0xFFFD;

Bytes8 Get(uint32_t index, uint32_t offset, size_t size, Status* status = nullptr) {
  Bytes8 out(size, 0xEE);
  const Result<void> read = VarCacheGetValue(index, offset, out);
  if (status != nullptr) *status = read.status();
  return out;
}

TEST(VarCache, EditsStayInTheCacheUntilSaved) {
  EngineRig rig;
  rig.Seed(kSetup, Bytes8(439, 0x11));
  ASSERT_TRUE(VarCacheLoad().ok());

  ASSERT_TRUE(VarCacheSetValue(kSetup, 10, Bytes8{0x55}).ok());
  EXPECT_TRUE(EngineVariables().settingChangedFlag);
  EXPECT_EQ(rig.Stored(kSetup)->at(10), 0x11) << "storage is written only by a save";
  EXPECT_EQ(Get(kSetup, 9, 3), (Bytes8{0x11, 0x55, 0x11}));
  // Beyond the value's end: zeros, and success.
  EXPECT_EQ(Get(kSetup, 437, 4), (Bytes8{0x11, 0x11, 0, 0}));
  EXPECT_EQ(Get(kSetup, 600, 2), (Bytes8{0, 0}));

  // A variable storage does not have: a read fails and leaves the caller's bytes (a fallback the
  // caller put there) alone, as does an index beyond the list; the first write makes just that
  // range.
  Status status;
  EXPECT_EQ(Get(kTimeout, 0, 2, &status), (Bytes8{0xEE, 0xEE}));
  EXPECT_EQ(status, status::kInvalidParameter);
  EXPECT_EQ(Get(VariableCount(), 0, 2, &status), (Bytes8{0xEE, 0xEE}));
  EXPECT_EQ(status, status::kInvalidParameter);
  ASSERT_TRUE(VarCacheSetValue(kTimeout, 2, U16s({30})).ok());
  EXPECT_EQ(rig.Cached(kTimeout), (Bytes8{0, 0, 30, 0}));
  EXPECT_FALSE(rig.Stored(kTimeout));

  EXPECT_EQ(View(VarCacheCopyOut(kSetup, 10)->View()), Bytes8(10, 0x11));
  EXPECT_EQ(VarCacheCopyOut(kSetup)->Size(), 439u);
  EXPECT_FALSE(VarCacheCopyOut(Index(SetupVariable::BootOrder)).ok());
  rig.Seed(Index(SetupVariable::BootOrder), U16s({1}));
  EXPECT_EQ(View(VarCacheOrStoreRead(Index(SetupVariable::BootOrder))->View()), U16s({1}))
      << "not cached: from storage";
  EXPECT_EQ(VarBufferWrite(EngineVariables().working, VariableCount(), 0, Bytes8{1}).status(),
            status::kInvalidParameter);
  EXPECT_FALSE(VarReadByIndex(VariableCount()).ok());

  ASSERT_TRUE(SaveChanges().value());
  EXPECT_EQ(rig.Stored(kSetup)->at(10), 0x55);
  EXPECT_EQ(rig.Stored(kTimeout), (Bytes8{0, 0, 30, 0}));
}

TEST(VarCache, RunningOutOfMemoryIsReportedAndTheBootGoesOn) {
  EngineRig rig;
  rig.Seed(kSetup, Bytes8(439, 0x11));
  rig.machine.FailAllocation(1);
  EXPECT_EQ(VarCacheLoad().status(), status::kOutOfResources);
  ASSERT_TRUE(VarCacheLoad().ok());
  EXPECT_EQ(rig.Cached(kSetup), Bytes8(439, 0x11));
}

TEST(VarCache, ThePlatformLanguageIsWrittenAtOnceAndReadAsAPosition) {
  EngineRig rig;
  rig.Languages({"en-US", "fr-FR"});
  rig.Seed(kLanguage, Text("en-US"));
  ASSERT_TRUE(VarCacheLoad().ok());
  EXPECT_EQ(Get(kLanguage, 0, 2), U16s({0}));

  ASSERT_TRUE(VarCacheSetValue(kLanguage, 0, U16s({1})).ok());
  EXPECT_EQ(rig.Stored(kLanguage), Text("fr-FR"));
  EXPECT_EQ(rig.Cached(kLanguage), Text("fr-FR"));
  EXPECT_EQ(Get(kLanguage, 0, 2), U16s({1}));

  // A position past the list is no language: the raw bytes are kept, and written.
  ASSERT_TRUE(VarCacheSetValue(kLanguage, 0, U16s({2})).ok());
  EXPECT_EQ(rig.Stored(kLanguage), U16s({2}));
  EXPECT_EQ(Get(kLanguage, 0, 2), U16s({2}));

  // The quiet form keeps storage as it is.
  ASSERT_TRUE(VarCacheSetValueQuiet(kLanguage, 0, U16s({0})).ok());
  EXPECT_EQ(rig.Cached(kLanguage), Text("en-US"));
  EXPECT_EQ(rig.Stored(kLanguage), U16s({2}));
}

TEST(VarCache, VariablesTheEngineKeepsForItselfMarkNoChange) {
  EngineRig rig;
  ASSERT_TRUE(VarCacheLoad().ok());
  CountHooks();
  struct Case {
    uint32_t index;
    bool marks;
  };
  const Case cases[] = {{Index(SetupVariable::BootNowCount), false},
                        {Index(SetupVariable::EntryList), false},
                        {Index(SetupVariable::DriverOptionCount), false},
                        {16, true},
                        {kSetup, true}};
  for (const Case& c : cases) {
    EngineVariables().settingChangedFlag = false;
    HookRuns::Reset();
    ASSERT_TRUE(VarCacheSetValue(c.index, 0, U16s({3})).ok()) << c.index;
    EXPECT_EQ(EngineVariables().settingChangedFlag, c.marks) << c.index;
    EXPECT_EQ(HookRuns::variableSet, c.marks ? 1 : 0) << c.index;
  }
  // The quiet form never marks.
  EngineVariables().settingChangedFlag = false;
  ASSERT_TRUE(VarCacheSetValueQuiet(kSetup, 0, U16s({4})).ok());
  EXPECT_FALSE(EngineVariables().settingChangedFlag);
}

TEST(VarCache, StoredValuesAreKeptOnceTheFrontEndRunsButThePageCountIsAlwaysFresh) {
  EngineRig rig;
  rig.Seed(kSetup, Bytes8(439, 0x11));
  rig.Seed(kPageCount, {1, 2, 3, 4, 5, 6, 7, 8});
  EnginePostFlow().status = PostStatus::FrontEndRunning;
  ASSERT_TRUE(VarCacheLoad().ok());

  rig.Seed(kSetup, Bytes8(439, 0x22));
  rig.Seed(kPageCount, Bytes8(8, 9));
  VarCacheFreeWorking();
  ASSERT_TRUE(VarCacheLoad().ok());
  EXPECT_EQ(rig.Cached(kSetup), Bytes8(439, 0x11));
  EXPECT_EQ(rig.Cached(kPageCount), (Bytes8{9, 9, 3, 4, 5, 6, 7, 8}));

  // While setup runs the stored values are read again.
  EnginePostFlow().status = PostStatus::InSetup;
  VarCacheFreeWorking();
  ASSERT_TRUE(VarCacheLoad().ok());
  EXPECT_EQ(rig.Cached(kSetup), Bytes8(439, 0x22));
  EXPECT_EQ(rig.Cached(kPageCount), Bytes8(8, 9));
}

TEST(VarCache, OrderSlotEdits) {
  const std::set<uint16_t> hidden = {9};
  const auto isHidden = [&](uint16_t n) { return hidden.count(n) != 0; };
  struct Case {
    const char* what;
    std::vector<uint16_t> order;
    size_t slot;
    uint16_t entry;
    std::vector<uint16_t> expected;
  };
  const Case cases[] = {
      {"disabling closes the gap", {1, 2, 3, P}, 1, P, {1, 3, P, P}},
      {"the placeholder goes before hidden entries", {1, 2, 9}, 0, P, {2, P, 9}},
      {"an enabled entry put into a disabled slot ends the enabled run", {1, 2, P, P}, 3, 1, {2, 1, P, P}},
      {"an entry not in the order takes the first disabled slot", {1, P, P}, 2, 7, {1, 7, P}},
      {"two enabled slots swap", {1, 2, 3}, 0, 3, {3, 2, 1}},
      {"the same entry changes nothing", {1, 2}, 0, 1, {1, 2}},
      {"a slot past the end changes nothing", {1, 2}, 2, P, {1, 2}},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> order = c.order;
    OrderSlotSet(std::span(order), c.slot, c.entry, P, isHidden);
    EXPECT_EQ(order, c.expected) << c.what;
  }
}

TEST(VarCache, CachedOrdersHoldPlaceholdersForDisabledEntries) {
  EngineRig rig;
  BootOptionTables& options = EngineBootOptions();
  options.boot = {Option(1, kActive), Option(2, 0), Option(3, kHidden)};
  options.bootPlaceholder = P;
  options.driver = {Option(5, 0), Option(6, kActive)};
  options.driverPlaceholder = 0xFFFC;
  rig.Seed(kBootOrder, U16s({1, 2, 3}));
  rig.Seed(kDriverOrder, U16s({6, 5}));
  ASSERT_TRUE(VarCacheLoad().ok());
  EXPECT_EQ(rig.Cached(kBootOrder), U16s({1, P, 3}));
  EXPECT_EQ(rig.Cached(kDriverOrder), U16s({6, 0xFFFC}));

  // An edit rewrites the whole order; storage waits for the save.
  ASSERT_TRUE(VarCacheSetValue(kBootOrder, 2, U16s({2})).ok());
  EXPECT_EQ(rig.Cached(kBootOrder), U16s({1, 2, 3}));
  ASSERT_TRUE(VarCacheSetValue(kBootOrder, 0, U16s({P})).ok());
  EXPECT_EQ(rig.Cached(kBootOrder), U16s({2, P, 3}));
  EXPECT_EQ(rig.Stored(kBootOrder), U16s({1, 2, 3}));
}

// {type, length, entries}
Bytes8 Group(uint32_t type, std::initializer_list<uint16_t> entries, std::optional<uint16_t> length = std::nullopt) {
  Bytes8 out(4);
  std::memcpy(out.data(), &type, 4);
  const Bytes8 lengthBytes = U16s({length.value_or(uint16_t(2 + 2 * entries.size()))});
  out.insert(out.end(), lengthBytes.begin(), lengthBytes.end());
  const Bytes8 values = U16s(entries);
  out.insert(out.end(), values.begin(), values.end());
  return out;
}
Bytes8 Join(std::initializer_list<Bytes8> parts) {
  Bytes8 out;
  for (const Bytes8& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(VarCache, LegacyGroupsAreCheckedAgainstTheBytesThatRemain) {
  struct Case {
    const char* what;
    Bytes8 stored;
    Bytes8 cached;
  };
  const Case cases[] = {
      {"disabled devices become placeholders", Join({Group(2, {3, 0xFF01, 2}), Group(3, {0xFF04})}),
       Join({Group(2, {3, P, 2}), Group(3, {P})})},
      {"a group running past the end ends the walk", Join({Group(2, {0xFF01}), Group(3, {0xFF04, 0xFF05}, 40)}),
       Join({Group(2, {P}), Group(3, {0xFF04, 0xFF05}, 40)})},
      {"a length of 0 ends the walk", Join({Group(2, {0xFF01}, 0), Group(3, {0xFF04})}),
       Join({Group(2, {0xFF01}, 0), Group(3, {0xFF04})})},
      {"a length that cannot hold itself ends the walk", Group(2, {0xFF01}, 1), Group(2, {0xFF01}, 1)},
      {"a cut-off header is left", Bytes8{2, 0, 0, 0, 4}, Bytes8{2, 0, 0, 0, 4}},
  };
  for (const Case& c : cases) {
    EngineRig rig;
    EngineBootOptions().bootPlaceholder = P;
    rig.Seed(kLegacyOrder, c.stored);
    ASSERT_TRUE(VarCacheLoad().ok()) << c.what;
    EXPECT_EQ(rig.Cached(kLegacyOrder), c.cached) << c.what;
  }
}

TEST(VarCache, ReadsAndWritesADriversVariableThroughConfigAccess) {
  EngineRig rig;
  testfw::ConfigAccessDriver driver(rig.machine, testfw::Path({testfw::PciNode(3, 0)}));
  constexpr efi::Guid kStore = {0x6C1E0A2D, 0x4D3F, 0x4E50, {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8}};
  driver.AddStore(kStore, u"Tuning", {1, 2, 3, 4});
  const auto list =
      driver.Publish(testfw::PackageListBuilder(kStore).Strings("en-US", testfw::StringTable{{1, u"Tuning"}}).Build());
  ASSERT_TRUE(list.ok());

  FormTables forms;
  VariableRecord record = VariableOf(kStore, u"Tuning", 4, 0);
  record.hiiHandle = *list;
  forms.Variable(record);
  forms.Install();
  const uint32_t index = VariableCount() - 1;
  ASSERT_FALSE(VarIsNvramBacked(index, rig.Record(index)));

  EXPECT_EQ(View(VarReadByIndex(index)->View()), (Bytes8{1, 2, 3, 4}));
  ASSERT_EQ(driver.extractRequests.size(), 1u);
  EXPECT_EQ(driver.extractRequests[0], driver.Header(kStore, u"Tuning") + u"&OFFSET=0&WIDTH=4");

  ASSERT_TRUE(VarCacheLoad().ok());
  ASSERT_TRUE(VarCacheSetValue(index, 1, Bytes8{0x77}).ok());
  EXPECT_EQ(driver.Store(kStore, u"Tuning"), (Bytes8{1, 2, 3, 4})) << "the driver hears of it only on a save";
  ASSERT_TRUE(SaveChanges().value());
  EXPECT_EQ(driver.Store(kStore, u"Tuning"), (Bytes8{1, 0x77, 3, 4}));
  EXPECT_EQ(driver.routedConfigs.back(), driver.Header(kStore, u"Tuning") + u"&OFFSET=0&WIDTH=4&VALUE=04037701");
}

TEST(VarCache, WhereAVariableIsStored) {
  EngineRig rig;
  struct Case {
    uint32_t index;
    uint32_t flags;
    bool nvram;
  };
  const Case cases[] = {
      {14, 0, true}, {50, 0, true}, {16, 0, false}, {30, 0, false}, {16, variable_flag::kEfiStore, true}};
  for (const Case& c : cases) {
    VariableRecord record{};
    record.flags = c.flags;
    EXPECT_EQ(VarIsNvramBacked(c.index, record), c.nvram) << c.index;
  }
}

}  // namespace
}  // namespace vorn::engine
