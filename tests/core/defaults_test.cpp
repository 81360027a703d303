#include "core/defaults/defaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/defaults/user_defaults.h"
#include "core/variables/var_cache_load.h"
#include "tests/core/engine_rig.h"

namespace vorn::engine {
namespace {

using namespace rig;

constexpr uint32_t kUserDefaults = Index(SetupVariable::UserDefaults);
constexpr uint32_t kEngineSetup = Index(SetupVariable::EngineSetup);

// A default store image: one UTF-16-named record a variable, each with its GUID inline.
Bytes8 DefaultStore(const std::vector<std::pair<const VariableRecord*, Bytes8>>& variables) {
  Bytes8 image;
  for (const auto& [record, value] : variables) {
    Bytes8 body(sizeof record->guid);
    std::memcpy(body.data(), &record->guid, sizeof record->guid);
    for (char16_t c : VariableName(*record)) {
      body.push_back(uint8_t(c));
      body.push_back(uint8_t(c >> 8));
    }
    body.insert(body.end(), {0, 0});
    body.insert(body.end(), value.begin(), value.end());
    NvarRecordHeader header{kNvarSignature,
                            uint16_t(sizeof header + body.size()),
                            {0xFF, 0xFF, 0xFF},
                            uint8_t(nvar_attribute::kValid | nvar_attribute::kInlineGuid)};
    const auto* raw = reinterpret_cast<const uint8_t*>(&header);
    image.insert(image.end(), raw, raw + sizeof header);
    image.insert(image.end(), body.begin(), body.end());
  }
  image.insert(image.end(), 32, 0xFF);
  return image;
}

void SeedStore(EngineRig& rig, const char16_t* name, Bytes8 image) {
  rig.machine.Variables().Seed(name, kDefaultStoreGuid, kNvBsRt, std::move(image));
}

Bytes8 Entry(const VarCacheArray& array, uint32_t index) {
  const VarCacheEntry* entry = array.At(index);
  return entry == nullptr ? Bytes8{} : View(entry->View());
}

// Setup's bytes 4 and 5 carry a one-of and a check box; other controls show what is passed over.
void BoardForms(FormTables& forms) {
  forms.Page({
      {.variable = kSetup, .opcode = OneOfOpcode(4), .manufacturing = {7}, .standard = {3}},
      {.variable = kSetup, .opcode = CheckboxOpcode(5), .manufacturing = {1}, .standard = {0}},
      {.variable = kLanguage, .opcode = OneOfOpcode(0, 1), .manufacturing = {9, 9}, .standard = {9, 9}},
      {.variable = kSetup, .opcode = OneOfOpcode(6), .manufacturing = {}, .standard = {}},
  });
  // A page of the setup data itself (no package list) gives no defaults.
  forms.Page({{.variable = kSetup, .opcode = OneOfOpcode(7), .manufacturing = {1}, .standard = {1}}}, nullptr);
  forms.Install();
}

TEST(Defaults, StoredValuesThenControlDefaultsThenTheDefaultStores) {
  EngineRig rig;
  FormTables forms;
  BoardForms(forms);
  CountHooks();
  rig.Seed(kSetup, Bytes8(439, 0x11));
  rig.Seed(kLanguage, Text("de-DE"));
  Bytes8 engineSetup(81, 'p');
  engineSetup[80] = 1;
  rig.Seed(kEngineSetup, engineSetup);
  rig.machine.Variables().Seed(u"DefaultBootOrder", kDefaultBootOrderGuid, kNvBsRt, U16s({2, 1}));
  // A value shorter than the variable lays itself over the first bytes; the engine variable's
  // passwords never come from a store.
  SeedStore(rig, kStandardDefaultsName,
            DefaultStore({{&rig.Record(kSetup), {0xA0, 0xA1, 0xA2}}, {&rig.Record(kEngineSetup), Bytes8(81, 0x5A)}}));

  ASSERT_TRUE(DefaultsLoad().ok());
  const VariableCacheState& state = EngineVariables();
  Bytes8 standard(439, 0x11);
  standard[0] = 0xA0, standard[1] = 0xA1, standard[2] = 0xA2, standard[4] = 3, standard[5] = 0;
  EXPECT_EQ(Entry(state.standard, kSetup), standard);
  Bytes8 manufacturing(439, 0x11);
  manufacturing[4] = 7, manufacturing[5] = 1;
  EXPECT_EQ(Entry(state.manufacturing, kSetup), manufacturing);
  EXPECT_EQ(Entry(state.standard, kLanguage), Text("de-DE")) << "the language takes no control default";

  Bytes8 engineDefault(81, 'p');
  engineDefault[80] = 0x5A;
  EXPECT_EQ(Entry(state.standard, kEngineSetup), engineDefault);
  EXPECT_EQ(Entry(state.manufacturing, kEngineSetup), engineSetup);

  EXPECT_EQ(Entry(state.standard, kBootOrder), U16s({2, 1}));
  for (uint32_t order : {kBootOrder, kLegacyOrder, kDriverOrder})
    EXPECT_EQ(Entry(state.manufacturing, order), Bytes8{});
  EXPECT_EQ(Entry(state.standard, kDriverOrder), Bytes8{});
  EXPECT_EQ(View(state.keptLanguage.View()), Text("de-DE"));
  EXPECT_EQ(HookRuns::defaultOrdersAfter, 1);
}

TEST(Defaults, AVariableAbsentFromStorageStartsAtItsDeclaredSize) {
  EngineRig rig;
  FormTables forms;
  BoardForms(forms);
  ASSERT_TRUE(DefaultsLoad().ok());
  ASSERT_EQ(rig.Record(kSetup).size, 439);
  Bytes8 standard(439, 0), manufacturing(439, 0);
  standard[4] = 3;
  manufacturing[4] = 7, manufacturing[5] = 1;
  EXPECT_EQ(Entry(EngineVariables().standard, kSetup), standard);
  EXPECT_EQ(Entry(EngineVariables().manufacturing, kSetup), manufacturing);

  // The working cache takes the defaults where storage has nothing: all of the variable.
  ASSERT_TRUE(VarCacheLoad(&EngineVariables().standard).ok());
  EXPECT_EQ(rig.Cached(kSetup), standard);
}

TEST(Defaults, PasswordsNeverComeFromADefaultStore) {
  struct Case {
    const char* what;
    std::optional<Bytes8> stored;
    Bytes8 storeValue;
    Bytes8 expected;
  };
  Bytes8 withPasswords(81, 'p');
  Bytes8 quietMode = withPasswords;
  quietMode[80] = 2;
  Bytes8 fromNothing(81, 0);
  fromNothing[80] = 2;
  const Case cases[] = {
      {"a short value", withPasswords, Bytes8(40, 0x5A), withPasswords},
      {"a full value", withPasswords, Bytes8(81, 2), quietMode},
      {"nothing stored", std::nullopt, Bytes8(81, 2), fromNothing},
  };
  for (const Case& c : cases) {
    EngineRig rig;
    if (c.stored) rig.Seed(kEngineSetup, *c.stored);
    SeedStore(rig, kStandardDefaultsName, DefaultStore({{&rig.Record(kEngineSetup), c.storeValue}}));
    ASSERT_TRUE(DefaultsLoad().ok()) << c.what;
    EXPECT_EQ(Entry(EngineVariables().standard, kEngineSetup), c.expected) << c.what;
  }
}

TEST(Defaults, ADamagedDefaultStoreIsRefusedWhileTheBootGoesOn) {
  const auto good = [](EngineRig& rig) { return DefaultStore({{&rig.Record(kSetup), {0xA0}}}); };
  struct Case {
    const char* what;
    Bytes8 (*damage)(Bytes8 image);
  };
  const Case cases[] = {
      {"zeros", [](Bytes8 image) { return Bytes8(image.size(), 0); }},
      {"cut in its record", [](Bytes8 image) { return Bytes8(image.begin(), image.begin() + 20); }},
      {"a size beyond the image",
       [](Bytes8 image) {
         image[4] = 0xF0, image[5] = 0x7F;
         return image;
       }},
      {"a name without terminator",
       [](Bytes8 image) {
         std::memset(image.data() + 26, 'x', image.size() - 26);
         return image;
       }},
      {"an extended header beyond the record",
       [](Bytes8 image) {
         image[9] |= nvar_attribute::kExtendedHeader;
         image[image.size() - 34] = 0xFF;
         return image;
       }},
  };
  for (const Case& c : cases) {
    EngineRig rig;
    FormTables forms;
    BoardForms(forms);
    rig.Seed(kSetup, Bytes8(439, 0x11));
    rig.Seed(kEngineSetup, Bytes8(40, 0));
    SeedStore(rig, kStandardDefaultsName, c.damage(good(rig)));

    ASSERT_TRUE(DefaultsLoad().ok()) << c.what;
    Bytes8 expected(439, 0x11);
    expected[4] = 3, expected[5] = 0;
    EXPECT_EQ(Entry(EngineVariables().standard, kSetup), expected) << c.what;

    // Before booting with a short engine variable: the cache is rebuilt over the defaults and the
    // engine variable is stored at its full size.
    ASSERT_TRUE(SetupDataPrepare().ok()) << c.what;
    EXPECT_EQ(rig.Stored(kEngineSetup), Bytes8(81, 0)) << c.what;
    EXPECT_EQ(rig.Cached(kSetup), Bytes8(439, 0x11)) << c.what;
    EXPECT_FALSE(EngineVariables().stored.Present()) << c.what;
  }
}

TEST(Defaults, APageAddedAtRunTimeGivesItsDefaults) {
  EngineRig rig;
  FormTables forms;
  constexpr efi::Guid kDriverStore = {0x2B3C4D5E, 0x6F70, 0x4182, {0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9, 0x0A}};
  forms.Variable(VariableOf(kDriverStore, u"Added", 4, variable_flag::kEfiStore));
  const uint32_t added = kFixedSetupVariables;
  forms.Page({
      {.variable = kSetup, .opcode = OneOfOpcode(4), .manufacturing = {7}, .standard = {3}},
      {.variable = added, .opcode = OneOfOpcode(1), .manufacturing = {8}, .standard = {9}},
  });
  forms.Install();
  ASSERT_EQ(VariableCount(), added + 1);
  rig.Seed(kSetup, Bytes8(439, 0x11));
  ASSERT_TRUE(VarCacheLoad().ok());
  EngineVariables().standard = VarCacheArray::Create(VariableCount()).value();
  EngineVariables().manufacturing = VarCacheArray::Create(VariableCount()).value();

  PageDefaultsApply(*EngineSetupData().PageRecordGet(1).value(), added - 1);
  EXPECT_EQ(Entry(EngineVariables().standard, kSetup), (Bytes8{0, 0, 0, 0, 3}));
  EXPECT_EQ(rig.Cached(kSetup), Bytes8(439, 0x11)) << "a variable the cache had keeps its value";
  EXPECT_EQ(Entry(EngineVariables().manufacturing, added), (Bytes8{0, 8}));
  EXPECT_EQ(rig.Cached(added), (Bytes8{0, 9})) << "a new variable starts at its standard default";
}

// ---- User defaults ------------------------------------------------------------------------------

Bytes8 UserRecord(uint32_t index, const VariableRecord& variable, Bytes8 value, std::optional<uint16_t> size = {}) {
  UserDefaultsRecordHeader header{};
  header.variableIndex = index;
  header.valueSize = size.value_or(uint16_t(value.size()));
  header.guid = variable.guid;
  const std::u16string name = VariableName(variable);
  std::memcpy(&header.name, name.data(), name.size() * sizeof(char16_t));
  Bytes8 out(sizeof header);
  std::memcpy(out.data(), &header, sizeof header);
  out.insert(out.end(), value.begin(), value.end());
  return out;
}
Bytes8 UserDefaults(uint32_t count, std::initializer_list<Bytes8> records) {
  Bytes8 out(4);
  std::memcpy(out.data(), &count, 4);
  for (const Bytes8& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

TEST(UserDefaults, SavedAndRestoredByGuidNameAndSize) {
  EngineRig rig;
  CountHooks();
  rig.Seed(kSetup, Bytes8(439, 0x11));
  rig.Seed(kTimeout, U16s({5}));
  rig.Seed(kBootOrder, U16s({1, 2}));
  ASSERT_TRUE(VarCacheLoad().ok());
  ASSERT_TRUE(VarCacheSetValue(kSetup, 3, Bytes8{0x44}).ok());

  ASSERT_TRUE(UserDefaultsSave().ok());
  const Bytes8 packed = rig.Stored(kUserDefaults).value();
  ByteReader in(packed);
  // One record a variable, empty ones too, but never the boot order or the user defaults.
  EXPECT_EQ(in.U32().value(), VariableCount() - 6);
  const auto first = in.Struct<UserDefaultsRecordHeader>().value();
  EXPECT_EQ(first.variableIndex, kSetup);
  EXPECT_EQ(first.valueSize, 439);
  EXPECT_EQ(rig.Cached(kUserDefaults), packed);

  ASSERT_TRUE(VarCacheSetValue(kSetup, 3, Bytes8{0x99}).ok());
  ASSERT_TRUE(VarCacheSetValue(kTimeout, 0, U16s({9})).ok());
  UserDefaultsRestore();
  EXPECT_EQ(rig.Cached(kSetup)[3], 0x44);
  EXPECT_EQ(rig.Cached(kTimeout), U16s({5}));
  EXPECT_TRUE(EngineVariables().setupChangedFlag);
  EXPECT_EQ(HookRuns::userDefaultsAfter, 1);

  // Saved by a firmware that kept Setup at another index: found by GUID, name and size.
  rig.Seed(kUserDefaults, UserDefaults(1, {UserRecord(40, rig.Record(kSetup), Bytes8(439, 0x66))}));
  ASSERT_TRUE(VarCacheLoad().ok());
  UserDefaultsRestore();
  EXPECT_EQ(rig.Cached(kSetup), Bytes8(439, 0x66));
}

// A save that fails, in the write or for want of pool, leaves the defaults saved before where
// "Restore User Defaults" finds them.
TEST(UserDefaults, AFailedSaveKeepsTheDefaultsSavedBefore) {
  EngineRig rig;
  rig.Seed(kSetup, Bytes8(439, 0x11));
  ASSERT_TRUE(VarCacheLoad().ok());
  ASSERT_TRUE(VarCacheSetValue(kSetup, 3, Bytes8{0x44}).ok());
  ASSERT_TRUE(UserDefaultsSave().ok());
  const Bytes8 saved = rig.Cached(kUserDefaults);

  ASSERT_TRUE(VarCacheSetValue(kSetup, 3, Bytes8{0x99}).ok());
  rig.machine.FailVariableWrite(1);
  EXPECT_FALSE(UserDefaultsSave().ok());
  EXPECT_EQ(rig.Cached(kUserDefaults), saved);
  rig.machine.FailAllocation(1);
  EXPECT_FALSE(UserDefaultsSave().ok());
  rig.machine.FailAllocation(0);
  EXPECT_EQ(rig.Cached(kUserDefaults), saved);
  UserDefaultsRestore();
  EXPECT_EQ(rig.Cached(kSetup)[3], 0x44) << "the defaults of the first save";
}

TEST(UserDefaults, ADamagedUserDefaultsVariableIsRefused) {
  struct Case {
    const char* what;
    Bytes8 (*make)(EngineRig& rig);
    uint8_t setupByte;  // what Setup's bytes hold afterwards
  };
  const Case cases[] = {
      {"a count larger than the records",
       [](EngineRig& rig) {
         return UserDefaults(0xFFFFFFFF, {UserRecord(kSetup, rig.Record(kSetup), Bytes8(439, 0x66))});
       },
       0x66},
      {"a value size beyond the bytes that remain",
       [](EngineRig& rig) {
         Bytes8 v = UserDefaults(1, {UserRecord(kSetup, rig.Record(kSetup), Bytes8(100, 0x66), 439)});
         return v;
       },
       0x11},
      {"a cut-off record header",
       [](EngineRig& rig) {
         Bytes8 v = UserDefaults(1, {UserRecord(kSetup, rig.Record(kSetup), Bytes8(439, 0x66))});
         v.resize(50);
         return v;
       },
       0x11},
      {"a cut-off count",
       [](EngineRig&) {
         return Bytes8{1, 0};
       },
       0x11},
      {"a record of a variable that is not there",
       [](EngineRig& rig) {
         VariableRecord stranger = rig.Record(kSetup);
         stranger.name[0] = u'Z';
         return UserDefaults(1, {UserRecord(kSetup, stranger, Bytes8(439, 0x66))});
       },
       0x11},
      {"a record of the user defaults themselves, then a good one",
       [](EngineRig& rig) {
         return UserDefaults(2, {UserRecord(kUserDefaults, rig.Record(kUserDefaults), Bytes8(8, 0)),
                                 UserRecord(kSetup, rig.Record(kSetup), Bytes8(439, 0x66))});
       },
       0x66},
  };
  for (const Case& c : cases) {
    EngineRig rig;
    rig.Seed(kSetup, Bytes8(439, 0x11));
    const Bytes8 stored = c.make(rig);
    rig.Seed(kUserDefaults, stored);
    ASSERT_TRUE(VarCacheLoad().ok()) << c.what;
    UserDefaultsRestore();
    EXPECT_EQ(rig.Cached(kSetup), Bytes8(439, c.setupByte)) << c.what;
    EXPECT_EQ(rig.Cached(kUserDefaults), stored) << c.what;
  }
}

}  // namespace
}  // namespace vorn::engine
