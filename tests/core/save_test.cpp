#include "core/save/save_changes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/defaults/defaults.h"
#include "core/save/confirmations.h"
#include "core/save/discard.h"
#include "core/save/legacy_order_save.h"
#include "core/save/load_defaults.h"
#include "core/save/save_signals.h"
#include "platform/uefi/protocols/misc.h"
#include "tests/core/engine_rig.h"
#include "tests/firmware/device_paths.h"

namespace vorn::engine {
namespace {

using namespace rig;

constexpr uint32_t kDriveSecurity = Index(SetupVariable::DriveSecurity);
constexpr uint32_t kGroupDevices = Index(SetupVariable::LegacyGroupDeviceCount);
constexpr uint16_t P = 0xFFF0;

bool Yes(const ConfirmationBox&) { return true; }
bool No(const ConfirmationBox&) { return false; }

// A load option whose only field that matters here is its attributes.
Bytes8 LoadOption(uint32_t attributes) {
  Bytes8 out(4);
  std::memcpy(out.data(), &attributes, 4);
  out.insert(out.end(), {4, 0, 'A', 0, 0, 0, 0x7F, 0xFF, 4, 0});
  return out;
}
uint32_t StoredAttributes(EngineRig& rig, const char16_t* name) {
  const Bytes8 option = rig.machine.Variables().Read(name, efi::kGlobalVariableGuid).value();
  uint32_t attributes;
  std::memcpy(&attributes, option.data(), 4);
  return attributes;
}

TEST(Save, AFailedWriteIsReportedAndTheRestIsStillWritten) {
  EngineRig rig;
  CountHooks();
  SignalCounter before(kBeforeSaveSignal), after(kAfterSaveSignal);
  rig.Seed(kSetup, Bytes8(439, 0x11));
  rig.Seed(kTimeout, U16s({5}));
  ASSERT_TRUE(VarCacheLoad().ok());
  ASSERT_TRUE(VarCacheSetValue(kSetup, 0, Bytes8{0x22}).ok());
  ASSERT_TRUE(VarCacheSetValue(kTimeout, 0, U16s({9})).ok());

  // Declined, or held back by a no-submit condition: nothing is written.
  EngineFormLinks().confirm = No;
  EXPECT_FALSE(SaveChanges(&kSaveAndResetBox).value());
  EngineFormLinks().confirm = Yes;
  EngineFormLinks().submitAllowed = [] { return false; };
  EXPECT_FALSE(SaveChanges(&kSaveAndResetBox).value());
  EngineFormLinks().submitAllowed = nullptr;
  EXPECT_EQ(rig.machine.Variables().Writes(), 0u);
  EXPECT_EQ(before.Count(), 0);

  rig.machine.FailVariableWrite(1, status::kWriteProtected);  // Setup, the first variable
  const Result<bool> saved = SaveChanges(&kSaveAndResetBox);
  EXPECT_EQ(saved.status(), status::kWriteProtected);
  EXPECT_EQ(rig.Stored(kSetup)->at(0), 0x11);
  EXPECT_EQ(rig.Cached(kSetup)[0], 0x22) << "the edit is still there to be saved again";
  EXPECT_EQ(rig.Stored(kTimeout), U16s({9}));
  EXPECT_EQ(HookRuns::saveAfter, 1);
  EXPECT_EQ(before.Count(), 1);
  EXPECT_EQ(after.Count(), 1);

  // "Save & reset" marks a reset due only when everything was saved.
  EngineVariables().setupChangedFlag = false;
  rig.machine.FailVariableWrite(1);
  EXPECT_FALSE(SpecialControlSave().ok());
  EXPECT_FALSE(EngineVariables().changesSavedFlag);
  EXPECT_TRUE(SpecialControlSave().value());
  EXPECT_EQ(rig.Stored(kSetup)->at(0), 0x22);
  EXPECT_TRUE(EngineVariables().changesSavedFlag);
  EXPECT_TRUE(EngineVariables().setupChangedFlag);
}

TEST(Save, ADueResetIsMarkedInTheSetupChangedVariable) {
  EngineRig rig;
  FormTables forms;
  constexpr efi::Guid kPlatform = {0x7D2A1B3C, 0x5E4F, 0x4061, {0x92, 0x83, 0x74, 0x65, 0x56, 0x47, 0x38, 0x29}};
  VariableRecord changed = VariableOf(kPlatform, u"SetupChanged", 2, variable_flag::kEfiStore);
  changed.varStoreId = kSetupChangedStoreId;
  forms.Variable(changed);
  forms.Install();
  const uint32_t index = VariableCount() - 1;
  rig.Seed(index, U16s({0}));
  ASSERT_TRUE(VarCacheLoad().ok());

  ASSERT_TRUE(SaveChanges().value());
  EXPECT_EQ(rig.Stored(index), U16s({0}));
  EngineVariables().setupChangedFlag = true;
  ASSERT_TRUE(SaveChanges().value());
  EXPECT_EQ(rig.Stored(index), U16s({1}));
}

TEST(Save, BootOptionsFollowTheCachedOrder) {
  EngineRig rig;
  SignalCounter orderChanged(kBootOrderChangedSignal);
  BootOptionTables& options = EngineBootOptions();
  options.boot = {Option(1, kActive), Option(2, kActive), Option(3, 0),
                  Option(4, 0),       Option(5, 0),       Option(9, kActive | kHidden)};
  options.bootPlaceholder = P;
  const char16_t* names[] = {u"Boot0001", u"Boot0002", u"Boot0003", u"Boot0005", u"Boot0009"};
  for (const char16_t* name : names)
    rig.machine.Variables().Seed(name, efi::kGlobalVariableGuid, kNvBsRt, LoadOption(name[7] == u'9' ? 9 : 1));
  rig.Seed(kBootOrder, U16s({2, 1, 3, 4, 5, 9}));
  ASSERT_TRUE(VarCacheLoad().ok());
  ASSERT_EQ(rig.Cached(kBootOrder), U16s({2, 1, P, P, P, 9}));
  ASSERT_TRUE(VarCacheSetValue(kBootOrder, 4, U16s({5})).ok());
  ASSERT_EQ(rig.Cached(kBootOrder), U16s({2, 1, 5, P, P, 9}));

  ASSERT_TRUE(SaveChanges().value());
  // The two disabled slots take the inactive options in table order; Boot0004 cannot be read and
  // is passed over without failing the save.
  EXPECT_EQ(rig.Stored(kBootOrder), U16s({2, 1, 5, 3, 4, 9}));
  EXPECT_EQ(rig.Cached(kBootOrder), U16s({2, 1, 5, P, P, 9}));
  EXPECT_EQ(StoredAttributes(rig, u"Boot0005"), kActive);
  EXPECT_EQ(StoredAttributes(rig, u"Boot0003"), 0u);
  EXPECT_EQ(StoredAttributes(rig, u"Boot0009"), kActive | kHidden);
  EXPECT_EQ(BootOptionFind(5)->attributes, kActive);
  EXPECT_EQ(orderChanged.Count(), 1);

  ASSERT_TRUE(SaveChanges().value());
  EXPECT_EQ(orderChanged.Count(), 1) << "nothing changed the second time";
}

// ---- Legacy device order ------------------------------------------------------------------------

Bytes8 Group(uint32_t type, std::initializer_list<uint16_t> entries) {
  Bytes8 out(4);
  std::memcpy(out.data(), &type, 4);
  const Bytes8 rest = U16s({uint16_t(2 + 2 * entries.size())});
  out.insert(out.end(), rest.begin(), rest.end());
  const Bytes8 values = U16s(entries);
  out.insert(out.end(), values.begin(), values.end());
  return out;
}

const testfw::DevicePathBytes kDisabledPath = testfw::Path({testfw::PciNode(7, 1)});
std::optional<std::vector<uint8_t>> PathOf(uint16_t bbsIndex) {
  if (bbsIndex != 2) return std::nullopt;
  return kDisabledPath;
}

BootOptionRecord LegacyOption(uint16_t number, uint16_t groupOffset, uint16_t deviceCount) {
  BootOptionRecord option = Option(number, kActive);
  option.devicePath = {0x05, 0x01, 8, 0, 2, 0, 0, 0, 0x7F, 0xFF, 4, 0};
  option.legacyGroupOffset = groupOffset;
  option.legacyDeviceCount = deviceCount;
  option.legacyDevices = {{1, u"Disk 1"}, {2, u"Disk 2"}, {3, u"Disk 3"}};
  return option;
}

TEST(Save, TheLegacyOrderKeepsPlaceholdersInTheCacheAndDisabledDevicesInStorage) {
  EngineRig rig;
  SignalCounter orderChanged(kBootOrderChangedSignal);
  EngineLegacyOrderLinks().bbsDevicePath = PathOf;
  BootOptionTables& options = EngineBootOptions();
  options.boot = {Option(1, kActive), LegacyOption(0x10, 0, 3)};
  options.bootPlaceholder = P;
  rig.Seed(kBootOrder, U16s({1, 0x10}));
  rig.machine.Variables().Seed(u"LegacyDevOrder", kLegacyDevOrderGuid, 3, Group(2, {1, 2, 3}));
  ASSERT_TRUE(VarCacheLoad().ok());
  ASSERT_TRUE(VarCacheSetValueQuiet(kLegacyOrder, 0, Group(2, {1, 3, P})).ok());

  ASSERT_TRUE(SaveChanges().value());
  EXPECT_EQ(rig.machine.Variables().Read(u"LegacyDevOrder", kLegacyDevOrderGuid), Group(2, {1, 3, 0xFF02}));
  EXPECT_EQ(rig.machine.Variables().AttributesOf(u"LegacyDevOrder", kLegacyDevOrderGuid), 3u);
  EXPECT_EQ(rig.machine.Variables().Read(u"DisabledDevs", kDisabledDevsGuid), kDisabledPath);
  EXPECT_EQ(rig.Cached(kLegacyOrder), Group(2, {1, 3, P}));
  EXPECT_EQ(orderChanged.Count(), 1);
}

TEST(Save, LegacyGroupsThatDoNotFitEndTheSave) {
  struct Case {
    const char* what;
    uint16_t groupOffset;
    uint16_t deviceCount;
    Bytes8 cached;
    Bytes8 stored;
  };
  Bytes8 longGroup = Group(2, {1, 3, P});
  longGroup[4] = 0x40;  // a length running past the value
  const Case cases[] = {
      {"a group offset beyond the value", 200, 3, Group(2, {1, 3, P}), Bytes8(12, 0)},
      {"a group length beyond the value", 0, 3, longGroup, Bytes8(12, 0)},
      {"more devices than the group holds", 0, 9, Group(2, {1, 3, P}), Group(2, {1, 3, 0xFF02})},
  };
  for (const Case& c : cases) {
    EngineRig rig;
    EngineLegacyOrderLinks().bbsDevicePath = PathOf;
    EngineBootOptions().boot = {LegacyOption(0x10, c.groupOffset, c.deviceCount)};
    EngineBootOptions().bootPlaceholder = P;
    rig.Seed(kBootOrder, U16s({0x10}));
    ASSERT_TRUE(VarCacheLoad().ok());
    ASSERT_TRUE(VarCacheSetValueQuiet(kLegacyOrder, 0, c.cached).ok());
    ASSERT_TRUE(SaveChanges().value()) << c.what;
    EXPECT_EQ(rig.machine.Variables().Read(u"LegacyDevOrder", kLegacyDevOrderGuid), c.stored) << c.what;
  }
}

// ---- Discard ------------------------------------------------------------------------------------

TEST(Discard, StorageComesBackAndTheKeptLanguageIsWrittenAgain) {
  EngineRig rig;
  CountHooks();
  SignalCounter discarded(kAfterDiscardSignal);
  rig.Languages({"en-US", "fr-FR", "de-DE"});
  rig.Seed(kSetup, Bytes8(439, 0x11));
  rig.Seed(kLanguage, Text("en-US"));
  EngineBootOptions().boot = {LegacyOption(0x10, 0, 3)};
  EngineBootOptions().selectedLegacyGroup = &EngineBootOptions().boot[0];
  ASSERT_TRUE(VarCacheLoad().ok());
  ASSERT_TRUE(DefaultsLoad().ok());

  // Declined: nothing happens.
  EngineFormLinks().confirm = No;
  ASSERT_TRUE(VarCacheSetValue(kSetup, 0, Bytes8{0x22}).ok());
  EXPECT_FALSE(LoadPreviousValues(true).value());
  EXPECT_EQ(rig.Cached(kSetup)[0], 0x22);

  ASSERT_TRUE(VarCacheSetValue(kLanguage, 0, U16s({1})).ok());
  EXPECT_EQ(rig.Stored(kLanguage), Text("fr-FR"));
  EngineVariables().setupChangedFlag = true;
  EXPECT_TRUE(LoadPreviousValues(false).value());
  EXPECT_EQ(rig.Cached(kSetup), Bytes8(439, 0x11));
  EXPECT_EQ(rig.Stored(kLanguage), Text("en-US"));
  EXPECT_EQ(rig.Cached(kLanguage), Text("en-US"));
  EXPECT_FALSE(EngineVariables().setupChangedFlag) << "nothing was saved, so no reset is due";
  EXPECT_EQ(rig.Cached(kGroupDevices), U16s({3})) << "the legacy group is selected again";
  EXPECT_EQ(HookRuns::discardAfter, 1);
  EXPECT_EQ(discarded.Count(), 1);

  // A saved language is the one a later discard keeps.
  ASSERT_TRUE(VarCacheSetValue(kLanguage, 0, U16s({2})).ok());
  ASSERT_TRUE(SaveChanges().value());
  ASSERT_TRUE(VarCacheSetValue(kLanguage, 0, U16s({1})).ok());
  EXPECT_TRUE(LoadPreviousValues(false).value());
  EXPECT_EQ(rig.Stored(kLanguage), Text("de-DE"));

  // Leaving without saving forgets that changes were saved.
  EngineVariables().changesSavedFlag = true;
  EngineFormLinks().confirm = Yes;
  EXPECT_TRUE(ExitWithoutSaving());
  EXPECT_FALSE(EngineVariables().changesSavedFlag);
}

// ---- Loading defaults ---------------------------------------------------------------------------

efi::Status DriverDefault(ControlRecord& control) {
  // The driver of the question at byte 6 sets its own default.
  const uint8_t value = 0x66;
  static_cast<void>(VarCacheSetValueQuiet(control.variableIndex, 6, AsBytes(&value, 1)));
  return status::kSuccess;
}

TEST(LoadDefaults, QuestionsTakeTheirDefaultsAndOrdersFitTheOptions) {
  EngineRig rig;
  FormTables forms;
  forms.Page({
      {.variable = kSetup, .opcode = OneOfOpcode(4), .manufacturing = {7}, .standard = {3}},
      {.variable = kSetup, .opcode = CheckboxOpcode(5), .manufacturing = {1}, .standard = {1}},
      {.variable = kSetup,
       .opcode = OneOfOpcode(6),
       .manufacturing = {2},
       .standard = {2},
       .flags = control_flag::kValid | control_flag::kInteractive},
      {.variable = kSetup,
       .opcode = OneOfOpcode(7),
       .manufacturing = {4},
       .standard = {4},
       .flags = control_flag::kValid | control_flag::kExpressionDefault},
      {.variable = kTimeout, .opcode = OneOfOpcode(2, 1), .manufacturing = {5, 0}, .standard = {6, 0}},
      {.variable = kSetup,
       .opcode = OrderedListOpcode(8),
       .manufacturing = {1, 2, 3},
       .standard = {3, 2, 1},
       .type = EngineControlType::OrderedList},
      {.variable = kDriveSecurity, .opcode = CheckboxOpcode(0), .manufacturing = {1}, .standard = {1}},
      {.variable = kBootOrder,
       .opcode = OrderedListOpcode(0),
       .manufacturing = {0, 0},
       .standard = {0, 0},
       .type = EngineControlType::OrderedList},
  });
  forms.Install();
  CountHooks();
  SignalCounter loaded(kAfterDefaultsSignal);
  EngineFormLinks().standardDefault = DriverDefault;
  BootOptionTables& options = EngineBootOptions();
  options.boot = {Option(1, kActive), Option(2, kActive), Option(3, 0), Option(8, kActive | kHidden)};
  options.bootPlaceholder = P;
  rig.Seed(kSetup, Bytes8(439, 0x11));
  rig.Seed(kTimeout, U16s({10}));
  rig.Seed(kDriveSecurity, Bytes8(146, 0));
  rig.Seed(kBootOrder, U16s({1, 2, 3, 8}));
  // Unknown numbers, repeats and a hidden option in the default order.
  rig.machine.Variables().Seed(u"DefaultBootOrder", kDefaultBootOrderGuid, kNvBsRt, U16s({9, 2, 8, 2, 1, 7, 7}));
  ASSERT_TRUE(VarCacheLoad().ok());
  ASSERT_TRUE(DefaultsLoad().ok());

  EXPECT_TRUE(LoadDefaultValues(EngineVariables().standard));
  const Bytes8 setup = rig.Cached(kSetup);
  EXPECT_EQ(setup[4], 3);
  EXPECT_EQ(setup[5], 1);
  EXPECT_EQ(setup[6], 0x66) << "the driver's own default";
  EXPECT_EQ(setup[7], 0x11) << "an expression default is the form engine's";
  EXPECT_EQ(Bytes8(setup.begin() + 8, setup.begin() + 11), (Bytes8{3, 2, 1}));
  EXPECT_EQ(rig.Cached(kTimeout), U16s({10, 6})) << "a shorter working value grows to hold its default";
  EXPECT_EQ(rig.Cached(kDriveSecurity), Bytes8(146, 0));
  EXPECT_EQ(rig.Cached(kBootOrder), U16s({2, 1, P, 8}));
  EXPECT_EQ(rig.Stored(kSetup), Bytes8(439, 0x11)) << "defaults are loaded, not saved";
  EXPECT_TRUE(EngineVariables().setupChangedFlag);
  EXPECT_FALSE(EngineVariables().loadingDefaultsFlag);
  EXPECT_EQ(HookRuns::defaultsAfter, 1);
  EXPECT_EQ(loaded.Count(), 1);

  // A default is copied only from within the defaults' own value.
  VarCacheArray shortDefaults = VarCacheArray::Create(VariableCount()).value();
  *shortDefaults.At(kSetup) = VarCacheEntry::CopyOf(Bytes8(5, 9)).value();
  EXPECT_TRUE(LoadDefaultValues(shortDefaults));
  EXPECT_EQ(rig.Cached(kSetup)[4], 9);
  EXPECT_EQ(rig.Cached(kSetup)[5], 1) << "the check box's byte lies beyond those defaults";
  ASSERT_TRUE(VarCacheSetValueQuiet(kSetup, 4, Bytes8{3}).ok());
  shortDefaults.Release();

  // Declined: nothing; an empty array: nothing changes, but the load still counts.
  EngineFormLinks().confirm = No;
  EXPECT_FALSE(LoadDefaultValues(EngineVariables().manufacturing, &kLoadPreviousValuesBox));
  EngineVariables().setupChangedFlag = false;
  EXPECT_TRUE(LoadDefaultValues(VarCacheArray{}));
  EXPECT_EQ(rig.Cached(kSetup), setup);
  EXPECT_TRUE(EngineVariables().setupChangedFlag);
  EXPECT_EQ(HookRuns::defaultsAfter, 3);
}

}  // namespace
}  // namespace vorn::engine
