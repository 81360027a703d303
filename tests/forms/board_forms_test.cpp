// The board's own forms: they parse beside another driver's form set into the tabs the front end
// knows, their "Setup" values go through the board's Config Access and read back, and a visit to
// setup without an edit leaves "Setup" as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/forms/board_forms.h"
#include "board/forms/board_forms_install.h"
#include "board/forms/board_strings.h"
#include "core/hii/hii_strings.h"
#include "core/save/save_changes.h"
#include "forms/config/config_variable.h"
#include "forms/logic/condition_state.h"
#include "forms/values/question_values.h"
#include "platform/uefi/protocols/misc.h"
#include "tests/core/engine_rig.h"
#include "tests/forms/forms_fixture.h"

namespace vorn::engine {
namespace {

using rig::Bytes8;

std::optional<uint32_t> PageOfForm(efi::HiiHandle handle, efi::FormId id) {
  for (uint32_t i = 0; i < Forms().PageCount(); ++i) {
    const PageRecord* page = Forms().Page(i);
    if (page != nullptr && page->hiiHandle == handle && page->formId == id) return i;
  }
  return std::nullopt;
}

std::vector<efi::StringId> Prompts(uint32_t page) {
  std::vector<efi::StringId> out;
  for (uint32_t i = 0; i < Forms().ControlCount(page); ++i) out.push_back(Forms().Control(page, i)->promptToken);
  return out;
}

void SeedPlatformLang(rig::EngineRig& engine) {
  engine.machine.Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid,
                                  efi::variable_attribute::kBootServiceAccess | efi::variable_attribute::kRuntimeAccess,
                                  rig::Text("fr-FR"));
}

// Another driver's form set beside the board's: the sample forms under the tuning form set's GUID.
efi::HiiHandle AddForeignFormSet(rig::EngineRig& engine) {
  return engine.machine.Hii()
      .Add(test::FormsRig::PackageList(test::kTuningFormSet, test::SampleFormSet().Package(), test::SampleStrings()))
      .value();
}

TEST(BoardForms, ParseBesideAForeignFormSetIntoTheKnownTabs) {
  rig::EngineRig engine;
  SeedPlatformLang(engine);
  const efi::HiiHandle board = board::BoardFormsInstall().value();
  const efi::HiiHandle foreign = AddForeignFormSet(engine);
  ASSERT_TRUE(HiiParseAll().ok());
  int parsed = 0;
  for (FormSetEntry* entry : FormSetEntries())
    if ((entry->handle == board || entry->handle == foreign) && entry->parsed) ++parsed;
  EXPECT_EQ(parsed, 2);
  namespace form = board::form;
  for (efi::FormId id : {form::kRoot, form::kFavourites, form::kMain, form::kTuning, form::kAdvanced, form::kMonitor,
                         form::kBoot, form::kTools, form::kExit, form::kCpuConfiguration, form::kCsmConfiguration})
    EXPECT_TRUE(PageOfForm(board, id).has_value()) << id;
  EXPECT_TRUE(PageOfForm(foreign, test::kMainFormId).has_value());

  // The prompts the favourites' defaults and the memory read-backs look for.
  namespace text = board::text;
  const auto tuning = Prompts(*PageOfForm(board, form::kTuning));
  for (efi::StringId token :
       {text::kCpuRatio, text::kMemoryFrequency, text::kCpuCoreVoltage, text::kCpuLoadLine, text::kCpuVoltageMode,
        text::kSocVoltage, text::kSocLoadLine, text::kDramVoltage, text::kCasLatency})
    EXPECT_NE(std::find(tuning.begin(), tuning.end(), token), tuning.end()) << token;
  EXPECT_EQ(HiiStringGet(board, text::kDramVoltage), u"Tension DRAM");
  EXPECT_EQ(HiiStringGet(board, text::kDramVoltage, u"en-US"), u"DRAM Voltage");
  HiiParseRelease();
}

// Another driver's form set hangs under the board's list of form sets; once that list is gone, a
// later setup run leaves it without a parent rather than under a page of the earlier run's tables.
TEST(BoardForms, AForeignFormSetHangsUnderTheListOfItsOwnRunOnly) {
  rig::EngineRig engine;
  SeedPlatformLang(engine);
  const efi::HiiHandle board = board::BoardFormsInstall().value();
  const efi::HiiHandle foreign = AddForeignFormSet(engine);
  auto foreignParent = [&] { return Forms().Page(PageOfForm(foreign, test::kMainFormId).value())->parentIndex; };

  ASSERT_TRUE(HiiParseAll().ok());
  const uint16_t list = foreignParent();
  ASSERT_NE(list, 0);
  EXPECT_EQ(Forms().Page(list)->hiiHandle, board);
  HiiParseRelease();

  ASSERT_TRUE(engine.machine.Hii().Database().RemovePackageList(board).ok());
  ASSERT_TRUE(HiiParseAll().ok());
  EXPECT_EQ(foreignParent(), 0);
  HiiParseRelease();
}

TEST(BoardForms, SetupGoesThroughConfigAccessAndReadsBack) {
  rig::EngineRig engine;
  VariableRecord record =
      rig::VariableOf(board::kSetupVariableGuid, board::kSetupVariableName, board::kSetupVariableSize, 0);
  record.hiiHandle = board::BoardFormsInstall().value();

  Bytes8 value(board::kSetupVariableSize, 0);
  value[board::setup_offset::kDramVoltage] = 0x46;  // 1350 mV
  value[board::setup_offset::kDramVoltage + 1] = 0x05;
  ASSERT_TRUE(ConfigVarRoute(record, value).ok());
  EXPECT_EQ(engine.machine.Variables().Read(u"Setup", board::kSetupVariableGuid), value);

  const auto read = ConfigVarExtract(record, board::setup_offset::kDramVoltage, 2);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(rig::View(read->View()), (Bytes8{0x46, 0x05}));
}

TEST(BoardForms, ASetupVisitWithoutAnEditChangesNoByteOfSetup) {
  rig::EngineRig engine;
  SeedPlatformLang(engine);
  Bytes8 stored(board::kSetupVariableSize);
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = uint8_t(i * 7 + 1);
  engine.machine.Variables().Seed(u"Setup", board::kSetupVariableGuid, 7, stored);
  ASSERT_TRUE(board::BoardFormsInstall().ok());
  ASSERT_TRUE(HiiParseAll().ok());
  ASSERT_TRUE(VarCacheLoad().ok());
  EXPECT_TRUE(SaveChanges().ok());
  HiiParseRelease();
  EXPECT_EQ(engine.machine.Variables().Read(u"Setup", board::kSetupVariableGuid), stored);
}

// Every special row of the board's forms: its list (or action key) and the kind of its record.
TEST(BoardForms, SpecialRowsFindTheirRecordsThroughHiddenQuestionsOfTheirOwnStores) {
  rig::EngineRig engine;
  SeedPlatformLang(engine);
  const efi::HiiHandle board = board::BoardFormsInstall().value();
  ASSERT_TRUE(HiiParseAll().ok());
  ASSERT_TRUE(VarCacheLoad().ok());

  namespace text = board::text;
  namespace action = board::setup_action;
  struct Expected {
    efi::StringId prompt;
    uint16_t value;
    SpecialKind kind;
  };
  constexpr uint16_t kAll = board::kListTemplate;
  const Expected expected[] = {
      {text::kBootOptionNumber, kAll, SpecialKind::BootEntry},
      {text::kBootOverride, kAll, SpecialKind::BootEntry},
      {text::kDriverOptionNumber, kAll, SpecialKind::DriverOptions},
      {text::kLanguage, kAll, SpecialKind::Language},
      {text::kDeviceConfiguration, kAll, SpecialKind::FormSets},
      {text::kDriverHealth, kAll, SpecialKind::DriverHealthControllers},
      {text::kHealthControllers, kAll, SpecialKind::DriverHealthAction},
      {text::kFlashUtility, action::kFirmwareUpdate, SpecialKind::KeyedAction},
      {text::kLoadDefaults, action::kLoadDefaults, SpecialKind::KeyedAction},
      {text::kSaveAndExit, action::kSaveAndExit, SpecialKind::KeyedAction},
      {text::kDiscardAndExit, action::kDiscardAndExit, SpecialKind::KeyedAction},
      {text::kSaveChanges, action::kSaveChanges, SpecialKind::KeyedAction},
      {text::kDiscardChanges, action::kDiscardChanges, SpecialKind::KeyedAction},
      {text::kSaveUserDefaults, action::kSaveUserDefaults, SpecialKind::KeyedAction},
      {text::kRestoreUserDefaults, action::kRestoreUserDefaults, SpecialKind::KeyedAction},
  };

  std::vector<efi::QuestionId> ids;
  size_t specials = 0;
  for (uint32_t p = 0; p < Forms().PageCount(); ++p) {
    const PageRecord* page = Forms().Page(p);
    if (page == nullptr || page->hiiHandle != board) continue;
    for (uint32_t c = 0; c < Forms().ControlCount(p); ++c) {
      const ControlRecord& control = *Forms().Control(p, c);
      if (control.questionId != 0 && control.type != uint16_t(EngineControlType::None))
        ids.push_back(control.questionId);
      if (control.promptToken == text::kEntryCount) {
        EXPECT_EQ(ControlGetConditionState(control), ConditionState::Suppressed) << "hidden questions stay hidden";
      }
      const SpecialControlRecord* record = nullptr;
      const uint16_t value = ControlGetSpecialKind(control, &record);
      if (value == kNotSpecial) continue;
      ++specials;
      ASSERT_NE(record, nullptr) << control.promptToken;
      const auto* want = std::find_if(std::begin(expected), std::end(expected),
                                      [&](const Expected& e) { return e.prompt == control.promptToken; });
      ASSERT_NE(want, std::end(expected)) << "unexpected special row " << control.promptToken;
      EXPECT_EQ(value, want->value) << control.promptToken;
      EXPECT_EQ(record->kind, want->kind) << control.promptToken;
      // The record is keyed by the hidden question's own store, never "Setup" or the global GUID.
      const VariableRecord& store = *VariableRecordAt(ConditionQuestionVarIndex(control)).value();
      EXPECT_EQ(store.guid, record->key) << control.promptToken;
      EXPECT_FALSE(record->key == board::kSetupVariableGuid);
      EXPECT_FALSE(record->key == efi::kGlobalVariableGuid);
      // The count never equals what the row stands for: the row shows.
      EXPECT_EQ(ControlGetConditionState(control), ConditionState::Normal) << control.promptToken;
    }
  }
  EXPECT_EQ(specials, std::size(expected));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "question ids must be unique";
  HiiParseRelease();
}

}  // namespace
}  // namespace vorn::engine
